/*
 * Measures how deeply JSON text, XML text or a parsed XML tree is nested. The three scans are
 * independent and share no state; each keeps a current and a deepest level and gives up with limit
 * + 1 once the limit is passed. None of them recurses, so deep input costs no stack.
 */
#include "platform/net/Limites.h"

#include <cstddef>

namespace varno::net {

int profundidadeJson(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char ch : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (ch == '\\')
        escaped = true;
      else if (ch == '"')
        inString = false;
      continue;
    }
    switch (ch) {
      case '"': inString = true; break;
      case '{':
      case '[':
        // With limit 2, "[[[" raises deepest to 3 at the third bracket and returns 3, while
        // "[[1],[2]]" reaches level 2 twice and returns 2.
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > limit) return limit + 1;
        }
        break;
      case '}':
      case ']':
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

int profundidadeXmlTexto(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '<' || i + 1 >= text.size()) continue;
    char next = text[i + 1];
    if (next == '?' || next == '!') continue;
    std::size_t close = text.find('>', i + 1);
    if (close == std::string_view::npos) break;
    if (next == '/') {
      if (depth > 0) --depth;
    } else if (text[close - 1] != '/') {
      if (++depth > deepest) {
        deepest = depth;
        if (deepest > limit) return limit + 1;
      }
    }
    i = close;
  }
  return deepest;
}

int profundidadeXml(pugi::xml_node node, int limit) {
  if (!node) return 0;
  int depth = 1, deepest = 1;
  pugi::xml_node n = node;
  // Pre-order walk by first child / next sibling / parent links.
  while (true) {
    if (pugi::xml_node c = n.first_child()) {
      n = c;
      if (++depth > deepest) {
        deepest = depth;
        if (deepest > limit) return limit + 1;
      }
      continue;
    }
    // Climbs to the nearest ancestor with a next sibling, undoing one level per step; stopping at
    // node keeps its own siblings out of the walk.
    while (n != node && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    if (n == node) break;
    n = n.next_sibling();
  }
  return deepest;
}

}  // namespace varno::net
