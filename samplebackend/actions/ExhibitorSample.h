#pragma once

#include <QJsonArray>
#include <QJsonObject>

class SampleBackend;

// The sample exhibitors and their products, shared by the exhibitor and product actions.

// By exhibitor id, or by enterprise id when the exhibitor id is 0; empty when none.
QJsonObject findExhibitor(SampleBackend &backend, qint64 eeId, qint64 enterpriseId);
// The products of that exhibitor in fixture order; none for an unknown one.
QJsonArray exhibitorProducts(SampleBackend &backend, qint64 eeId, qint64 enterpriseId);
