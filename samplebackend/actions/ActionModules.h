/*
 * Declares one registration function for each area of the back end, so that code setting up a
 * SampleBackend can add an area's actions without knowing its handlers. Each function takes the
 * back end by reference and adds its paths to it, and a path registered twice is answered by the
 * later registration.
 */
#pragma once

// A forward declaration is enough because the functions only take references; the file defining
// one includes the full header.
class SampleBackend;

// One function per area of the back end; each registers that area's actions.
void registerAccountActions(SampleBackend &backend);
void registerAccountRegistrationActions(SampleBackend &backend);
void registerAccountOrgActions(SampleBackend &backend);
void registerExhibitionActions(SampleBackend &backend);
void registerMeActions(SampleBackend &backend);
void registerServiceActions(SampleBackend &backend);
void registerCardActions(SampleBackend &backend);
void registerForumActions(SampleBackend &backend);
void registerChatActions(SampleBackend &backend);
void registerImContactsActions(SampleBackend &backend);
void registerFilterActions(SampleBackend &backend);
void registerWebActions(SampleBackend &backend);
void registerTicketActions(SampleBackend &backend);
void registerExhibitorActions(SampleBackend &backend);
void registerProductActions(SampleBackend &backend);
void registerPageActions(SampleBackend &backend);
void registerCardGroupActions(SampleBackend &backend);
void registerPeopleActions(SampleBackend &backend);
void registerMyForumActions(SampleBackend &backend);
void registerContactsTabActions(SampleBackend &backend);
