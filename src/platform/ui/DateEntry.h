#pragma once
// Typing dates into date edits (QDateEdit/QDateTimeEdit whose format begins "dd/MM/yyyy").
//
// Qt's date edit types into one section at a time and turns what it cannot take into some other
// date ("20122026" typed over the month gave 18/02/2026). The users type dates as on a masked
// edit, so here:
// - a digit begins an entry in the section the cursor (or the selection) is in; the digits
//   replace that section, and when it is full the entry moves on to the next one, so
//   "12" typed over the month of 18/05/2026 gives 18/12/2026 and leaves the cursor on the year;
//   "/", "-" or "." end a one-digit day or month early;
// - a whole date (eight digits) typed from any section replaces the date: digits that run past
//   the year start the date over from the day;
// - sections not typed keep their value; the date is set as soon as the typed sections make a
//   valid one, and the entry ends with the year typed from the day, with Enter, Tab, another
//   key, a click or leaving the edit;
// - a date that does not exist or lies outside the edit's range is refused with the message
//   "Data inválida: <text>" and the date before the entry comes back; Enter and Tab then stay
//   in the edit;
// - Backspace takes back the last digit (all of them: the old date again); Esc gives back the
//   date as it was; a two-digit year is 20yy;
// - Backspace or Delete on a date not being typed takes back the digit as if it had just been
//   typed; emptying the whole date leaves "no date" on an edit that can show none (a special
//   value text) and gives the date back on any other, so the edit never shows other than it holds;
// - a click anywhere else in the window settles what is being typed (a tool button takes no
//   focus, and the action it starts reads the date shown).
// The time part of a date-time edit is left to Qt.
class QDateTimeEdit;

namespace varno::ui {

// Installs the typing on every date edit of the application (once; later calls do nothing).
void installDateEntry();

// The same for one edit only (tests, or an application that does not install it globally).
void installDateEntry(QDateTimeEdit* edit);

}  // namespace varno::ui
