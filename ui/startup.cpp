// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup.h"

#include <QDate>
#include <QLocale>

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

QString TodayText() {
  return QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
}

}  // namespace karvolt
