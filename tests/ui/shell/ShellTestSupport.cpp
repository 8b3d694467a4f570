/*
 * Registers the program's resources during static initialisation, before a test loads its texts.
 */
#include "ShellTestSupport.h"

#include "ScreenTestSupport.h"

static const int resourcesRegistered = registerProgramResources();

void shelltest::loadShippedTexts()
{
    (void)resourcesRegistered;
    kdtest::loadShippedTexts();
}
