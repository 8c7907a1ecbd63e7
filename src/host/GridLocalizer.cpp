/*
 * Parses a sectioned name=text file in one pass and keeps a single section's texts for lookup.
 * Until a load succeeds, lookups return the caller's fallback.
 */
#include "host/GridLocalizer.h"

#include <QFile>
#include <QTextStream>

namespace varno::host {

bool GridLocalizer::loadFromFile(const QString& path, int languageIndex) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // Parse once, keep only the chosen section's texts.
  QList<QPair<QString, QHash<QString, QString>>> sections;
  QTextStream in(&f);
  in.setEncoding(QStringConverter::Latin1);
  QByteArray head = f.peek(3);
  // peek leaves the bytes unread, so the encoding can still be switched before the first line is
  // decoded.
  if (head.startsWith("\xEF\xBB\xBF")) in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) {
    QString line = in.readLine().trimmed();
    if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
    if (line.isEmpty() || line.startsWith(';')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      sections.append({line.mid(1, line.size() - 2), {}});
      continue;
    }
    int eq = line.indexOf('=');
    if (eq <= 0 || sections.isEmpty()) continue;
    // A repeated name replaces the earlier text. Blanks right after "=" are kept as part of the
    // text.
    sections.last().second.insert(line.left(eq).trimmed(), line.mid(eq + 1));
  }
  languages_.clear();
  for (const auto& s : sections) languages_ << s.first;
  if (sections.isEmpty()) return false;
  // With two sections, index 5 becomes 1 and index -1 becomes 0.
  int idx = std::min<int>(std::max(languageIndex, 0), static_cast<int>(sections.size()) - 1);
  language_ = sections[idx].first;
  texts_ = sections[idx].second;
  active_ = true;
  return true;
}

QString GridLocalizer::text(const QString& id, const QString& fallback) const {
  if (!active_) return fallback;
  auto it = texts_.constFind(id);
  return it == texts_.constEnd() ? fallback : it.value();
}

}  // namespace varno::host
