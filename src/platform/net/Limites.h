#pragma once
// Limits on the shape of outside answers: a JSON or XML answer nested deeper than
// any service of ours ever sends is refused with a clear error before any routine
// walks it (the machine's stack must never decide how deep is too deep).
#include <pugixml.hpp>

#include <string_view>

namespace varno::net {

// Deepest nesting of objects/arrays (JSON) or elements (XML) an answer may have.
inline constexpr int kProfundidadeMaxima = 100;

// Deepest nesting of objects and arrays in a JSON text, counted outside strings
// without building anything; stops counting once past limit (returns limit + 1).
int profundidadeJson(std::string_view text, int limit = kProfundidadeMaxima);
inline bool jsonDentroDoLimite(std::string_view text, int limit = kProfundidadeMaxima) {
  return profundidadeJson(text, limit) <= limit;
}

// Deepest element nesting of an XML text read as text (for answers that are searched
// by tag, never parsed): start tags open a level, end tags close one, "<?", "<!" and
// "/>" do not; stops counting once past limit.
int profundidadeXmlTexto(std::string_view text, int limit = kProfundidadeMaxima);

// Deepest element nesting below node (node itself is level 1), walked without recursion;
// stops once past limit.
int profundidadeXml(pugi::xml_node node, int limit = kProfundidadeMaxima);

}  // namespace varno::net
