/*
 * Converts between calendar dates and a double that counts days from 1899-12-30, and reads and
 * writes their text forms. The time of day is the fraction, counted forward from midnight even
 * when the day number is negative. Parsed text and the local clock go through the range checks of
 * fromParts, except that parse first tries parseServerText, which checks and computes by itself.
 * Everything written as text starts from decode, which rounds to whole milliseconds, so the
 * different outputs agree on the instant. A DateFormat splits its pattern into tokens once, and
 * append then fills them for a given value.
 */
#include "platform/db/DateTime.h"

#include <sys/time.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace varno::db {
namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as months 10 and 11 of the previous year, so a leap day falls at
  // the end of the counted year and shifts no later month.
  y -= m <= 2;
  // An era is 400 years, or 146097 days. Subtracting 399 first makes the division round down for
  // negative years, which keeps yoe within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: 0, 31,
  // 61, 92 and so on.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the distance from 0000-03-01 to 1970-01-01. For 1970-01-01 itself: era 4, yoe 369,
  // doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
  // Inverse of daysFromCivil: the count is moved to start at 0000-03-01, then split into era, year
  // of era and March-based day of year.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term matters only on the final day of
  // an era: doe 146096 gives 145999 / 365 = 399, where without it the result would be 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Undoes the month formula: doy 306 gives (1530 + 2) / 153 = 10, which is January, and 306 - 306
  // + 1 = day 1.
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the civil year that daysFromCivil took them from.
  y = static_cast<int>(yy + (m <= 2));
}

constexpr int64_t kEpochShift = 25569;  // 1970-01-01 as a day count from 1899-12-30
constexpr int64_t kMsPerDay = 86400000;

int daysInMonth(int y, int m) {
  static const int dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return dm[m - 1];
}

// Reads at most `digits` digits from position i. With exact, fewer digits fail; without it, one is
// enough. On failure out keeps its value, but i may already have moved.
bool readInt(std::string_view s, size_t& i, int digits, int& out, bool exact = true) {
  int v = 0, n = 0;
  while (i < s.size() && n < digits && std::isdigit(static_cast<unsigned char>(s[i]))) {
    v = v * 10 + (s[i] - '0');
    ++i;
    ++n;
  }
  if (n == 0 || (exact && n != digits)) return false;
  out = v;
  return true;
}

const char* const kMonthShort[] = {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
const char* const kMonthLong[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                  "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
// Starts on Sunday, to match the weekday index computed in DateFormat::append.
const char* const kDayShort[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const kDayLong[] = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                                "quinta-feira", "sexta-feira", "sábado"};

}  // namespace

DateTime DateTime::fromDate(int year, int month, int day) { return fromParts(year, month, day, 0, 0, 0, 0); }

DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int msec) {
  // The month is tested before daysInMonth runs, because that function indexes its table with
  // month - 1.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    throw std::invalid_argument("data/hora inválida");
  double d = static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                                 kEpochShift);
  // The fraction is added for negative days too: 1899-12-29 06:00 is -1 + 0.25 = -0.75. decode
  // relies on this.
  double t = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / kMsPerDay;
  return DateTime(d + t);
}

DateTime DateTime::now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::time_t t = tv.tv_sec;
  std::tm tm{};
  localtime_r(&t, &tm);
  // A leap second may be reported as 60, which fromParts would reject with an exception, so it is
  // held at 59.
  return fromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                   tm.tm_sec > 59 ? 59 : tm.tm_sec, static_cast<int>(tv.tv_usec / 1000));
}

namespace {

// Two digits at c (both checked to be digits by the caller).
unsigned two(const char* c) { return static_cast<unsigned>(c[0] - '0') * 10 + static_cast<unsigned>(c[1] - '0'); }
// Characters below '0' wrap to large unsigned values, so one comparison covers both ends.
bool isDigit(char ch) { return static_cast<unsigned>(ch - '0') <= 9; }

}  // namespace

// The server's own forms, read without the general reader's steps.
bool DateTime::parseServerText(std::string_view s, DateTime& out) {
  const size_t n = s.size();
  // Only "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS" have these lengths. A false result leaves out
  // untouched, and parse then goes on with its general reader.
  if (n != 10 && n != 19) return false;
  const char* c = s.data();
  if (!(isDigit(c[0]) && isDigit(c[1]) && isDigit(c[2]) && isDigit(c[3]) && c[4] == '-' && isDigit(c[5]) &&
        isDigit(c[6]) && c[7] == '-' && isDigit(c[8]) && isDigit(c[9])))
    return false;
  const int y = static_cast<int>(two(c) * 100 + two(c + 2));
  const int mo = static_cast<int>(two(c + 5)), day = static_cast<int>(two(c + 8));
  int h = 0, mi = 0, se = 0;
  if (n == 19) {
    if (!(c[10] == ' ' && isDigit(c[11]) && isDigit(c[12]) && c[13] == ':' && isDigit(c[14]) && isDigit(c[15]) &&
          c[16] == ':' && isDigit(c[17]) && isDigit(c[18])))
      return false;
    h = static_cast<int>(two(c + 11));
    mi = static_cast<int>(two(c + 14));
    se = static_cast<int>(two(c + 17));
  }
  // The lower bounds of the time need no test, since the parts were built from digits alone.
  if (y < 1 || mo < 1 || mo > 12 || day < 1 || day > daysInMonth(y, mo) || h > 23 || mi > 59 || se > 59) return false;
  // Days from civil for years 1..9999, in unsigned arithmetic (as daysFromCivil).
  const unsigned yy = static_cast<unsigned>(y) - (mo <= 2), era = yy / 400, yoe = yy - era * 400;
  const unsigned doy = (153 * static_cast<unsigned>(mo + (mo > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(day) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The sum is done in int64_t because it goes negative for early dates, which unsigned arithmetic
  // would wrap.
  const double days = static_cast<double>(static_cast<int64_t>(era) * 146097 + doe - 719468 + kEpochShift);
  out = DateTime(h | mi | se ? days + (h * 3600000.0 + mi * 60000.0 + se * 1000.0) / kMsPerDay : days);
  return true;
}

bool DateTime::parse(std::string_view s, DateTime& out) {
  // Must come before the trimming and scanning below, which are needed just for text that is not
  // in one of the two fixed layouts.
  if (parseServerText(s, out)) return true;
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  size_t i = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0, ms = 0;
  if (s.size() >= 10 && s[4] == '-') {
    if (!readInt(s, i, 4, y) || s[i++] != '-' || !readInt(s, i, 2, mo) || i >= s.size() || s[i++] != '-' ||
        !readInt(s, i, 2, d))
      return false;
  } else if (s.size() >= 8 && (s[2] == '/' || s[1] == '/')) {
    // Day first, with one or two digits for day and month but exactly four for the year:
    // "1/2/2024" is 1 February, and "1/2/24" is too short to get here.
    if (!readInt(s, i, 2, d, false) || i >= s.size() || s[i++] != '/' || !readInt(s, i, 2, mo, false) ||
        i >= s.size() || s[i++] != '/' || !readInt(s, i, 4, y))
      return false;
  } else {
    return false;
  }
  if (i < s.size() && (s[i] == ' ' || s[i] == 'T')) {
    ++i;
    // The hour may have one digit, while minutes and seconds need two. Seconds are optional, and a
    // fraction is read only after them.
    if (!readInt(s, i, 2, h, false) || i >= s.size() || s[i++] != ':' || !readInt(s, i, 2, mi)) return false;
    if (i < s.size() && s[i] == ':') {
      ++i;
      if (!readInt(s, i, 2, se)) return false;
      if (i < s.size() && s[i] == '.') {
        ++i;
        int frac = 0, n = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
          // Digits past the third are consumed but dropped, not rounded: ".1239" gives 123.
          if (n < 3) frac = frac * 10 + (s[i] - '0');
          ++n;
          ++i;
        }
        // Scales short fractions up to milliseconds: ".5" gives 500.
        for (int k = n; k < 3; ++k) frac *= 10;
        ms = frac;
      }
    }
  }
  // A zone offset ("+00", "-03:00") follows timestamptz text: the wall-clock time
  // already is the session's, so it is dropped.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) i = s.size();
  if (i < s.size() && s.substr(i) == " BC") return false;
  if (i != s.size()) return false;
  try {
    // The reader above checks only the shape. Impossible values such as 31/02/2024 are refused
    // here, and the exception becomes a false result.
    out = fromParts(y, mo, d, h, mi, se, ms);
  } catch (const std::invalid_argument&) {
    return false;
  }
  return true;
}

DateTime::Parts DateTime::decode() const {
  // Most times have no exact double, so truncating could show 07:59:59.999 for 08:00. Rounding can
  // also carry into the next day, which is why the day is derived from ms and not from days.
  int64_t ms = std::llround(days * kMsPerDay);
  // Division rounded down, so that rem is never negative: -0.75 is -64800000 ms, giving day -1 and
  // rem 21600000, which is 06:00.
  int64_t day = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  int64_t rem = ms - day * kMsPerDay;
  Parts p{};
  civilFromDays(day - kEpochShift, p.year, p.month, p.day);
  p.hour = static_cast<int>(rem / 3600000);
  p.minute = static_cast<int>(rem / 60000 % 60);
  p.second = static_cast<int>(rem / 1000 % 60);
  p.msec = static_cast<int>(rem % 1000);
  return p;
}

DateTime DateTime::date() const {
  auto p = decode();
  // Throws std::invalid_argument when the decoded year is outside 1..9999.
  return fromDate(p.year, p.month, p.day);
}

// Subtracting the start of the day also works for negative values: -0.75 - (-1) = 0.25.
double DateTime::timeOfDay() const { return days - date().days; }

std::string DateTime::isoText() const {
  std::string out;
  appendIsoText(out);
  return out;
}

void DateTime::appendIsoText(std::string& out) const {
  auto p = decode();
  // The buffer below has exactly four places for the year, so other years are printed by snprintf.
  if (p.year < 0 || p.year > 9999) {
    char b[48];
    if (p.msec)
      std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour, p.minute,
                    p.second, p.msec);
    else
      std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    out += b;
    return;
  }
  // Separators are preset and the zeros are overwritten by position. The buffer has no terminator,
  // hence the append with an explicit length.
  char b[23] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0, ' ', 0, 0, ':', 0, 0, ':', 0, 0, '.', 0, 0, 0};
  auto two = [&](int at, int v) {
    b[at] = static_cast<char>('0' + v / 10);
    b[at + 1] = static_cast<char>('0' + v % 10);
  };
  two(0, p.year / 100);
  two(2, p.year % 100);
  two(5, p.month);
  two(8, p.day);
  two(11, p.hour);
  two(14, p.minute);
  two(17, p.second);
  if (p.msec) {
    b[20] = static_cast<char>('0' + p.msec / 100);
    two(21, p.msec % 100);
  }
  // Without milliseconds the text is 19 characters long, the form parseServerText reads directly.
  out.append(b, p.msec ? 23 : 19);
}

DateFormat::DateFormat(std::string_view pat) {
  char last = 0;
  auto literal = [&](std::string_view t) {
    // Neighbouring literal pieces are merged into one token; kind 0 marks a literal.
    if (tokens_.empty() || tokens_.back().kind) tokens_.push_back({});
    tokens_.back().text.append(t);
  };
  for (size_t i = 0; i < pat.size();) {
    char c = pat[i];
    if (c == '"' || c == '\'') {
      size_t j = pat.find(c, i + 1);
      // An unclosed quote takes the rest of the pattern as literal text.
      if (j == std::string_view::npos) j = pat.size();
      literal(pat.substr(i + 1, j - i - 1));
      i = j + 1;
      continue;
    }
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      literal(pat.substr(i, 1));
      ++i;
      continue;
    }
    size_t n = 1;
    while (i + n < pat.size() && std::toupper(static_cast<unsigned char>(pat[i + n])) == u) ++n;
    // M after hours means minutes. Separators and quoted text leave last alone, so in "DD/MM
    // HH:MM" the first MM is the month and the second the minutes.
    if (u == 'M' && last == 'H') u = 'N';
    if (std::strchr("DMYHNSZ", u)) tokens_.push_back({u, static_cast<int>(n), {}});
    else literal(pat.substr(i, n));
    last = u;
    i += n;
  }
}

namespace {
void appendTwo(std::string& out, int v) {
  if (v < 0 || v > 99) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    out += b;
    return;
  }
  out += static_cast<char>('0' + v / 10);
  out += static_cast<char>('0' + v % 10);
}
void appendNumber(std::string& out, int v) {
  char b[16];
  auto r = std::to_chars(b, b + sizeof b, v);
  out.append(b, r.ptr);
}
}  // namespace

void DateFormat::append(std::string& out, DateTime d) const {
  if (tokens_.empty()) return;
  const auto p = d.decode();
  // Adds half a millisecond to round as decode does; otherwise a value just before midnight could
  // show the next date with the previous weekday.
  const int64_t dayNo = static_cast<int64_t>(std::floor(d.days + 0.5 / kMsPerDay));
  // The + 7 keeps the remainder positive before 1970. For 2024-01-01, 45292 - 25569 = 19723,
  // remainder 4, and (4 + 7 + 4) % 7 = 1, "seg".
  const int weekday = static_cast<int>(((dayNo - kEpochShift) % 7 + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  for (const Token& t : tokens_) {
    const int n = t.count;
    switch (t.kind) {
      case 0: out += t.text; break;
      case 'D':
        if (n == 1) appendNumber(out, p.day);
        else if (n == 2) appendTwo(out, p.day);
        else out += n == 3 ? kDayShort[weekday] : kDayLong[weekday];
        break;
      case 'M':
        if (n == 1) appendNumber(out, p.month);
        else if (n == 2) appendTwo(out, p.month);
        else out += n == 3 ? kMonthShort[p.month - 1] : kMonthLong[p.month - 1];
        break;
      case 'Y':
        if (n <= 2) {
          appendTwo(out, p.year % 100);
        } else {
          char b[16];
          std::snprintf(b, sizeof b, "%04d", p.year);
          out += b;
        }
        break;
      case 'H': n == 1 ? appendNumber(out, p.hour) : appendTwo(out, p.hour); break;
      case 'N': n == 1 ? appendNumber(out, p.minute) : appendTwo(out, p.minute); break;
      case 'S': n == 1 ? appendNumber(out, p.second) : appendTwo(out, p.second); break;
      case 'Z': {
        char b[8];
        // Three or more letters pad with zeros: 7 ms is "007", but "7" with one or two.
        std::snprintf(b, sizeof b, n >= 3 ? "%03d" : "%d", p.msec);
        out += b;
        break;
      }
    }
  }
}

std::string DateTime::format(std::string_view pattern) const {
  std::string out;
  // Splits the pattern on each call; a DateFormat kept by the caller does that once for many
  // values.
  DateFormat(pattern).append(out, *this);
  return out;
}

void DateTime::appendDisplayText(std::string& out) const {
  const auto p = decode();
  char b[19] = {0, 0, '/', 0, 0, '/', 0, 0, 0, 0, ' ', 0, 0, ':', 0, 0, ':', 0, 0};
  auto two = [&](int at, int v) {
    b[at] = static_cast<char>('0' + v / 10 % 10);
    b[at + 1] = static_cast<char>('0' + v % 10);
  };
  two(0, p.day);
  two(3, p.month);
  if (p.year >= 0 && p.year <= 9999) {
    two(6, p.year / 100);
    two(8, p.year % 100);
    out.append(b, 10);
  } else {
    // Keeps "DD/MM/" from the buffer and lets snprintf write a year that does not fit its four
    // places.
    out.append(b, 6);
    char y[16];
    std::snprintf(y, sizeof y, "%04d", p.year);
    out += y;
  }
  // Midnight shows the date alone. Milliseconds are not printed but do count here, so 00:00:00.500
  // still shows " 00:00:00".
  if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.msec == 0) return;
  two(11, p.hour);
  two(14, p.minute);
  two(17, p.second);
  out.append(b + 10, 9);
}

std::string DateTime::displayText() const {
  std::string out;
  appendDisplayText(out);
  return out;
}

}  // namespace varno::db
