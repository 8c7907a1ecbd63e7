#pragma once
// Qt's own texts (the buttons of message boxes, "Cancel", the print and file dialogs, the
// calendar) in the user's language, from Qt's translation files.
namespace varno::i18n {

// 1 Portuguese (Brazil), 2 Spanish, 3 English. Replaces what an earlier call installed; returns
// false when the language's file is not installed (Qt then keeps its English texts).
bool installQtTranslations(int language);

}  // namespace varno::i18n
