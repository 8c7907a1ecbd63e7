/*
 * Finds, reorders and removes the named pieces of a slip and turns its stack of bands into page
 * positions. Form lookups walk the bands in order and ask each one in turn, so the first match
 * wins when a name repeats. Page positions are not stored: pageCount and placement run paginate
 * again, so a changed height or enabled flag counts from the next call.
 */
#include "bankslips/print/SlipLayout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace varno::bankslips {

namespace {
// Line pitch of Arial (Liberation Sans) in units per point size.
constexpr double kLinePitchPerPoint = 96.0 / 72.0 * 1.149;
}  // namespace

int SlipElement::memoCapacity() const {
  const double pitch = pointSize * kLinePitchPerPoint;
  // Whole lines only: at 8 points the pitch is about 12.26 units, so a memo 50 units high holds 4
  // lines. A zero point size gives 0 instead of a division by zero.
  return pitch > 0 ? static_cast<int>(std::floor(rect.height() / pitch)) : 0;
}

QStringList SlipElement::visibleLines() const {
  return lines.mid(0, memoCapacity());
}

// The pointer goes into the elements vector, so adding, removing or reordering elements can
// invalidate it.
SlipElement* SlipBand::find(const QString& n) {
  for (auto& e : elements)
    if (e.name == n) return &e;
  return nullptr;
}

const SlipElement* SlipBand::find(const QString& n) const {
  for (const auto& e : elements)
    if (e.name == n) return &e;
  return nullptr;
}

SlipElement& SlipBand::element(const QString& n) {
  if (auto* e = find(n)) return *e;
  throw std::out_of_range("slip element not found: " + n.toStdString());
}

void SlipBand::remove(const QString& n) {
  elements.erase(std::remove_if(elements.begin(), elements.end(),
                                [&](const SlipElement& e) { return e.name == n; }),
                 elements.end());
}

void SlipBand::bringToFront(const QString& n) {
  auto it = std::find_if(elements.begin(), elements.end(), [&](const SlipElement& e) { return e.name == n; });
  if (it == elements.end()) return;
  // Taken out before the erase, which shifts later elements over this slot.
  SlipElement moved = std::move(*it);
  elements.erase(it);
  elements.push_back(std::move(moved));
}

void SlipBand::sendToBack(const QString& n) {
  auto it = std::find_if(elements.begin(), elements.end(), [&](const SlipElement& e) { return e.name == n; });
  if (it == elements.end()) return;
  SlipElement moved = std::move(*it);
  elements.erase(it);
  elements.insert(elements.begin(), std::move(moved));
}

void SlipBand::removeRule(bool horizontal, int at) {
  // Drops every rule with this direction and position, whatever its extent.
  rules.erase(std::remove_if(rules.begin(), rules.end(),
                             [&](const SlipRule& r) { return r.horizontal == horizontal && r.at == at; }),
              rules.end());
}

SlipBand& SlipForm::band(const QString& n) {
  for (auto& b : bands)
    if (b.name == n) return b;
  throw std::out_of_range("slip band not found: " + n.toStdString());
}

const SlipBand& SlipForm::band(const QString& n) const {
  for (const auto& b : bands)
    if (b.name == n) return b;
  throw std::out_of_range("slip band not found: " + n.toStdString());
}

SlipElement* SlipForm::find(const QString& n) {
  for (auto& b : bands)
    if (auto* e = b.find(n)) return e;
  return nullptr;
}

const SlipElement* SlipForm::find(const QString& n) const {
  for (const auto& b : bands)
    if (const auto* e = b.find(n)) return e;
  return nullptr;
}

SlipElement& SlipForm::el(const QString& n) {
  if (auto* e = find(n)) return *e;
  throw std::out_of_range("slip element not found: " + n.toStdString());
}

std::vector<SlipPlacement> SlipForm::paginate() const {
  std::vector<SlipPlacement> out;
  int page = 0;
  double y = SlipPage::top();
  bool pageEmpty = true;
  for (int i = 0; i < static_cast<int>(bands.size()); ++i) {
    const SlipBand& b = bands[static_cast<size_t>(i)];
    if (!b.enabled) continue;
    // The first band on a page is placed even if it is too tall, which avoids an empty page before
    // it; the small tolerance keeps rounding from pushing out an exact fit.
    if (!pageEmpty && y + b.height > SlipPage::usableBottom() + 1e-9) {
      ++page;
      y = SlipPage::top();
    }
    out.push_back({i, page, QRectF(SlipPage::left(), y, 718, b.height)});
    y += b.height;
    pageEmpty = false;
  }
  return out;
}

int SlipForm::pageCount() const {
  const auto placed = paginate();
  // Pages count from 0 and never decrease, so the last placement gives the total; with no enabled
  // band the result is still 1.
  return placed.empty() ? 1 : placed.back().page + 1;
}

SlipPlacement SlipForm::placement(const QString& bandName) const {
  for (const auto& p : paginate())
    if (bands[static_cast<size_t>(p.band)].name == bandName) return p;
  return {-1, -1, QRectF()};
}

}  // namespace varno::bankslips
