#pragma once
// Typing a whole date into a date edit (QDateEdit/QDateTimeEdit shown as "dd/MM/yyyy").
//
// Qt's date edit types into one section at a time: with the whole text selected (Ctrl+A,
// or the day section selected when the focus arrives), "05/03/2026" keeps the old day or
// lands in the wrong sections. The users type dates as on a masked edit, so here a digit
// typed over a selection that starts at the day begins a fresh entry: the typed digits fill
// day, month and year in order ("/", "-" or "." end a one-digit day or month early), the
// edit shows "05/03/2___" while typing, and the date is set when the year has four digits.
// Backspace takes back the last digit; Esc gives back the date as it was. Enter, Tab or
// leaving the edit settle a partial entry with a two-digit year as 20yy; anything else that
// is not a date gives back the old date with a beep.
class QObject;
class QDateTimeEdit;

namespace varno::ui {

// Installs the typing on every date edit of the application (once; later calls do nothing).
void installDateEntry();

// The same for one edit only (tests, or an application that does not install it globally).
void installDateEntry(QDateTimeEdit* edit);

}  // namespace varno::ui
