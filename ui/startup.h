// SPDX-License-Identifier: GPL-3.0-or-later
// What the program sets once at start-up.
#pragma once

#include <QLocale>
#include <QString>

#include "report/program_info.h"

class QTranslator;

namespace karvolt {

ProgramInfo MakeProgramInfo();

// The About text: the lines with one empty line after each of the first
// three, three after the contact line, none between the two model lines.
std::string AboutText(const ProgramInfo& info);

// Loads Qt's own translations (qtbase_*.qm, from Qt's translations folder)
// for `locale` into `translator` and installs it, so that Qt's dialogs
// (Print Setup, the file chooser) and its line edits' menus follow the
// desktop's language: "&Abbrechen" for Cancel under de_DE. The program's
// own texts are not translations and stay as they are. Returns false, and
// installs nothing, where Qt has no translation for the language.
bool InstallQtTranslations(QTranslator& translator, const QLocale& locale = QLocale::system());

// The direction of the window, its menus and its boxes: left to right, as
// their English texts are, whatever the language; right to left only where
// Qt's own -reverse asks for it. Qt's translations of a right-to-left
// language (Hebrew, Arabic, Persian) turn the application right to left,
// and -reverse turns it the other way again; Qt's own dialogs keep that.
Qt::LayoutDirection WindowLayoutDirection();

// Today's date in the user's short date format: 12/22/26 in en_US.
QString TodayText();

}  // namespace karvolt
