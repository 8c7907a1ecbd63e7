#pragma once
// The grids' own texts in the user's language, from "traducaodevexpress.ini" beside
// the host program: one INI section per language, resource name = text.
#include <QHash>
#include <QString>
#include <QStringList>

namespace varno::host {

class GridLocalizer {
 public:
  // Reads the file; selects the language at index (from 0; the last one when the
  // file holds fewer) and activates. False when the file cannot be read.
  bool loadFromFile(const QString& path, int languageIndex);
  bool active() const { return active_; }
  const QStringList& languages() const { return languages_; }
  const QString& language() const { return language_; }
  // The text of a resource in the selected language; fallback when there is none.
  QString text(const QString& id, const QString& fallback) const;

 private:
  bool active_ = false;
  QStringList languages_;
  QString language_;
  QHash<QString, QString> texts_;
};

}  // namespace varno::host
