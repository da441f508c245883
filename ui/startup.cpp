// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup.h"

#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace karvolt {

ProgramInfo MakeProgramInfo() {
  return ProgramInfo{
      "Karvolt - Baseball probability, for Linux desktops with Qt 6",
      "Karvolt Version 3.0, last revised: 2000-05-07, 1600 hours",
      "Copyright (C) 2026 the Karvolt developers. GNU GPL v3 or later.",
      "Contact: the Karvolt developers, through the project's issue tracker.",
      "Uses a bivariate binomial distribution as a model,",
      "and assumes each game is a 50-50 chance.",
  };
}

std::string AboutText(const ProgramInfo& info) {
  return info.TitleLine + "\n\n" + info.VersionLine + "\n\n" + info.NoticeLine + "\n\n" +
         info.ContactLine + "\n\n\n\n" + info.ModelLine1 + "\n" + info.ModelLine2;
}

bool InstallQtTranslations(QTranslator& translator, const QLocale& locale) {
  // Tries the locale's languages in the order the user prefers them
  // (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG), each also without its
  // country: qtbase_de.qm for de_AT.
  if (!translator.load(locale, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  return QCoreApplication::installTranslator(&translator);
}

Qt::LayoutDirection WindowLayoutDirection() {
  // Qt's direction is the translation's, reversed by -reverse.
  const bool translated_right_to_left =
      QGuiApplication::translate("QGuiApplication", "QT_LAYOUT_DIRECTION") == QLatin1String("RTL");
  return QGuiApplication::isRightToLeft() != translated_right_to_left ? Qt::RightToLeft
                                                                      : Qt::LeftToRight;
}

QString TodayText() {
  return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

}  // namespace karvolt
