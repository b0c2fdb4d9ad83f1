/*
 * Hands each caller one heap object that static destruction at exit never touches.
 */
#include "exhibitions/KIVChosenExhibition.h"

KIVChosenExhibition &KIVChosenExhibition::sharedChosenExhibition()
{
    static KIVChosenExhibition *const instance = new KIVChosenExhibition;
    return *instance;
}
