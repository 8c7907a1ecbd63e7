// Reading the postal-code service's answer: 16,000 entries, inline or as href-referenced
// multiRef elements (the goal is well under a second either way), against pugixml's bare
// load of the same text and a plain walk over it.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/net/Soap.h"

namespace {

// Builds the whole envelope for n entries. Both forms carry the same field values and differ only
// in where the entries stand: inside the array, or beside the response and reached by href.
std::string answer(int n, bool multiRef) {
  auto fields = [](int i) {
    // Adding to 10000000 keeps every code at eight digits and distinct: entry 0 gives 10000000 and
    // entry 15999 gives 10015999.
    std::string cep = std::to_string(10000000 + i);
    return "<cod_munic xsi:type=\"xsd:string\">3550308</cod_munic><cep xsi:type=\"xsd:string\">" + cep +
           "</cep><endereco xsi:type=\"xsd:string\">RUA NUMERO " + std::to_string(i) +
           "</endereco><uf xsi:type=\"xsd:string\">SP</uf><nome_munic xsi:type=\"xsd:string\">SAO PAULO</nome_munic>"
           "<bairro xsi:type=\"xsd:string\">CENTRO</bairro>";
  };
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
      "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
      "<SOAP-ENV:Body xmlns:NS2=\"urn:ActionWebService\"><NS1:ConsultaEnderecoResponse xmlns:NS1=\"urn:U_KTV-IKTVCep\">";
  if (!multiRef) {
    out += "<return xsi:type=\"SOAP-ENC:Array\">";
    for (int i = 0; i < n; ++i) out += "<item xsi:type=\"NS2:CepStruct\">" + fields(i) + "</item>";
    out += "</return></NS1:ConsultaEnderecoResponse>";
  } else {
    // Id 1 is the array itself, so entry i takes id i + 2: the first is #2 and, with 16,000
    // entries, the last is #16001. The loop of hrefs and the loop of elements must use the same
    // offset or the references point nowhere.
    out += "<return href=\"#1\"/></NS1:ConsultaEnderecoResponse><NS2:CepStructArray id=\"1\" xsi:type=\"SOAP-ENC:Array\">";
    for (int i = 0; i < n; ++i) out += "<item href=\"#" + std::to_string(i + 2) + "\"/>";
    out += "</NS2:CepStructArray>";
    for (int i = 0; i < n; ++i)
      out += "<NS2:CepStruct id=\"" + std::to_string(i + 2) + "\" xsi:type=\"NS2:CepStruct\">" + fields(i) +
             "</NS2:CepStruct>";
  }
  // Both branches have already closed ConsultaEnderecoResponse, so only Body and Envelope are left
  // to close.
  return out + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

constexpr int kEntries = 16000;

void readAnswer(benchmark::State& state, bool multiRef) {
  // Built once outside the loop, so making the text is not timed.
  const std::string text = answer(kEntries, multiRef);
  for (auto _ : state) {
    // Parsed afresh in each iteration, so building and freeing the response are part of the time.
    varno::net::soap::Response r = varno::net::soap::parseResponse(text);
    std::size_t chars = 0;
    // Reads all six fields of every entry, looked up by name; the summed sizes give the optimizer
    // a result it cannot drop.
    for (pugi::xml_node item : r.items(r.result()))
      for (const char* f : {"cod_munic", "cep", "endereco", "uf", "nome_munic", "bairro"}) chars += r.field(item, f).size();
    benchmark::DoNotOptimize(chars);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_SoapAnswerInline(benchmark::State& state) { readAnswer(state, false); }
void BM_SoapAnswerMultiRef(benchmark::State& state) { readAnswer(state, true); }

// The raw tool underneath: pugixml's load and a walk over every field's text.
void BM_PugixmlLoadAndWalk(benchmark::State& state) {
  // The multiRef form, so this is the floor for BM_SoapAnswerMultiRef rather than for the inline
  // one.
  const std::string text = answer(kEntries, true);
  for (auto _ : state) {
    pugi::xml_document doc;
    // load_buffer parses a copy of its own, so the same text serves every iteration.
    doc.load_buffer(text.data(), text.size());
    std::size_t chars = 0;
    // From Envelope to Body, then two levels down. The hrefs of the array are visited as empty
    // texts and not followed; the field texts come from the CepStruct elements beside it.
    for (pugi::xml_node n : doc.document_element().first_child().children())
      for (pugi::xml_node f : n.children()) chars += std::string(f.text().get()).size();
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

BENCHMARK(BM_SoapAnswerInline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoapAnswerMultiRef)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlLoadAndWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
