#pragma once

#include <QString>

namespace kolibra {

/**
 * Switches the program's interface font to OpenDyslexic (shipped inside the program, with Comic Sans MS,
 * Trebuchet MS and a sans-serif face as fallbacks) or back to the platform's default. Application-wide,
 * so that the graphs' titles and readouts, menus and dialogs follow as well as the widgets.
 */
void applyInterfaceFont(bool dyslexic);

/**
 * The style-sheet rule that gives a window's widgets the same faces. Widgets whose size or weight comes
 * from a style sheet keep the font they were styled with, so the family has to be in the sheet too;
 * empty when the mode is off.
 */
QString interfaceFontStyleRule(bool dyslexic);

/** Whether OpenDyslexic could be loaded from the program's resources. */
bool dyslexicFontAvailable();

} // namespace kolibra
