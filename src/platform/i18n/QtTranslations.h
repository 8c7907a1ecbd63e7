#pragma once
// Qt's own texts (the buttons of message boxes, "Cancel", the print and file dialogs) and its
// calendars' month and day names in the user's language.
#include <QLocale>

namespace varno::i18n {

// 1 Portuguese (Brazil), 2 Spanish, 3 English: Qt's translation file of the language, and the
// language's locale on every calendar widget from then on. Replaces what an earlier call
// installed; returns false when the language's file is not installed (Qt then keeps its English
// texts).
bool installQtTranslations(int language);

// The locale of a language number (Portuguese of Brazil for anything but 2 and 3).
QLocale qtLocale(int language);

}  // namespace varno::i18n
