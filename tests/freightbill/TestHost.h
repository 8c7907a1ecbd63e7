/*
 * Builds a C record of callbacks over in-memory data, so that the printing code can run without a
 * real screen. The record carries a pointer to the host object, and each callback casts it back to
 * reach the data. Calls depend on order: selecting a bill sets the current row that the field
 * callbacks read, and opening a property sets the one that the property texts come from. The
 * record borrows the object and its output string, so both must outlive it. The helpers below the
 * class turn a printed file back into pages and supply sample bills and properties.
 */
#pragma once
// A host's freight-bill screen for the tests: the freight query is an in-memory table,
// the grid's selection a list of row numbers, the rural-property lookup a map; every
// callback is recorded in `calls`.
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/varno_library.h"

namespace varno::test {

class TestHost {
 public:
  using Row = std::map<std::string, std::optional<std::string>>;  // field -> display text, nullopt = null

  std::vector<Row> table;
  // Row numbers of table, in selection order. The index given to select_bill is a position in this
  // list: with {2, 1}, selecting 0 makes row 2 current.
  std::vector<int> selected;
  std::map<double, Row> properties;
  std::vector<std::string> calls;
  std::string output;
  std::string error;
  bool failSelect = false;

  double company = 1;
  int pending = 1, printed = 0, cancelled = 1;
  double firstDay = 46000, lastDay = 46030;

  struct Reopen {
    double empresa;
    std::string pendentes, impressos, cancelados;
    double d1, d2;
  };
  std::vector<Reopen> reopens;
  int refreshes = 0;

  // The filter numbers and the output pointer are taken now, while rows, selection and properties
  // are read at each call. Change the former before calling this.
  VarnoFreightBillForm form() {
    VarnoFreightBillForm f{};
    f.struct_size = sizeof f;
    f.host = this;
    f.selected_count = [](void* h) { return static_cast<int>(self(h).selected.size()); };
    // The call is logged before it is checked, so a refused selection shows up too. On failure the
    // current row stays as it was and the text for last_error is set.
    f.select_bill = [](void* h, int i) {
      TestHost& t = self(h);
      t.calls.push_back("select " + std::to_string(i));
      if (t.failSelect || i < 0 || i >= static_cast<int>(t.selected.size())) {
        t.error = "registro inexistente";
        return -1;
      }
      t.current_ = t.selected[static_cast<size_t>(i)];
      return 0;
    };
    // Returns -1 for a field the row lacks, but length 0 and empty text for a null one; that
    // difference lets a test provoke the missing-field error.
    f.field_text = [](void* h, const char* field, char* buf, size_t size) {
      const Row& r = self(h).row();
      auto it = r.find(field);
      if (it == r.end()) return -1;
      return copyOut(it->second.value_or(""), buf, size);
    };
    f.field_is_null = [](void* h, const char* field) {
      const Row& r = self(h).row();
      auto it = r.find(field);
      return (it == r.end() || !it->second) ? 1 : 0;
    };
    // Turns the decimal comma of the display text into a point, so "5230,5" gives 5230.5; null and
    // missing fields give 0. The sample texts must have no thousands separator: "1.200,5" would
    // become "1.200.5" and be read as 1.2.
    f.field_number = [](void* h, const char* field) {
      const Row& r = self(h).row();
      auto it = r.find(field);
      if (it == r.end() || !it->second) return 0.0;
      std::string t = *it->second;
      for (char& c : t)
        if (c == ',') c = '.';
      return std::strtod(t.c_str(), nullptr);
    };
    // An unknown id is no failure: it returns 0 and leaves no property open, after which
    // property_text gives empty texts. The cast logs "property 501" and not "property 501.000000".
    f.property_open = [](void* h, double id) {
      TestHost& t = self(h);
      t.calls.push_back("property " + std::to_string(static_cast<long long>(id)));
      auto it = t.properties.find(id);
      t.property_ = it == t.properties.end() ? nullptr : &it->second;
      return 0;
    };
    f.property_text = [](void* h, const char* field, char* buf, size_t size) {
      TestHost& t = self(h);
      static const char* const kFields[] = {"PROPRIEDADE", "CIDADE", "UF", "CPF", "INSCRICAO"};
      bool known = false;
      for (const char* k : kFields) known = known || std::strcmp(k, field) == 0;
      if (!known) return -1;
      std::string v;
      if (t.property_) {
        auto it = t.property_->find(field);
        if (it != t.property_->end()) v = it->second.value_or("");
      }
      return copyOut(v, buf, size);
    };
    f.company_code = company;
    f.pending = pending;
    f.printed = printed;
    f.cancelled = cancelled;
    f.first_day = firstDay;
    f.last_day = lastDay;
    f.refresh = [](void* h) {
      TestHost& t = self(h);
      t.calls.push_back("refresh");
      ++t.refreshes;
    };
    f.printer_output = output.c_str();
    f.reopen = [](void* h, double e, const char* p, const char* i, const char* c, double d1, double d2) {
      TestHost& t = self(h);
      t.calls.push_back("reopen");
      t.reopens.push_back({e, p, i, c, d1, d2});
      return 0;
    };
    f.last_error = [](void* h) { return self(h).error.empty() ? nullptr : self(h).error.c_str(); };
    return f;
  }

 private:
  static TestHost& self(void* h) { return *static_cast<TestHost*>(h); }
  // Before the first selection current_ is -1 and an empty row stands in, so fields count as
  // missing. A selected row number beyond the table throws.
  const Row& row() const {
    static const Row none;
    return current_ < 0 ? none : table.at(static_cast<size_t>(current_));
  }
  // Cuts the text to fit and ends it with a zero byte, but returns the full length in bytes, so
  // the caller can tell that it was cut: "Boleto" with a size of 4 gives "Bol" and 6. A null
  // buffer or size 0 only asks for the length.
  static int copyOut(const std::string& t, char* buf, size_t size) {
    if (buf && size > 0) {
      size_t n = std::min(size - 1, t.size());
      std::memcpy(buf, t.data(), n);
      buf[n] = 0;
    }
    return static_cast<int>(t.size());
  }
  int current_ = -1;
  const Row* property_ = nullptr;
};

// The pages of a text-printer file: form feeds between pages, CR LF between lines.
inline std::vector<QStringList> readPages(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString all = QString::fromUtf8(f.readAll());
  // Splitting an empty text would still give one piece, so a print without pages has to be caught
  // here to count as zero pages.
  if (all.isEmpty()) return {};
  std::vector<QStringList> pages;
  for (QString chunk : all.split(QLatin1Char('\f'))) {
    // The break after the last line goes first; otherwise the split would add an empty line and a
    // 36-line page would count 37.
    if (chunk.endsWith(QLatin1String("\r\n")))
      chunk.chop(2);
    else if (chunk.endsWith(QLatin1Char('\r')))
      chunk.chop(1);
    pages.push_back(chunk.split(QStringLiteral("\r\n")));
  }
  return pages;
}

// Two bills that between them take every branch of the sender and receiver blocks.
inline TestHost::Row billA() {
  return {
      {"NUMERO_CTRC", "1201"}, {"CODIGO_NATUREZA_OPERACAO", "5.352"}, {"DATA_EMISSAO", "17/12/2026"},
      {"NOME_REMETENTE", "Frigorífico Varno Ltda"}, {"END_REMETENTE", "Rodovia BR-153, Km 12"},
      {"CID_REMETENTE", "Goiânia"}, {"UF_REMETENTE", "GO"}, {"CPF_CNPJ_REMETENTE", "12.345.678/0001-90"},
      {"RG_INSC_REMETENTE", "123456789"}, {"PROPRIEDADE_RURAL_REMETENTE", "0"}, {"ID_PROPRIEDADE_REMETENTE", std::nullopt},
      {"NOME_DESTINATARIO", "Supermercado Central Ltda"}, {"END_DESTIN", "Av. Brasil, 1000"}, {"CID_DESTIN", "Anápolis"},
      {"UF_DESTIN", "GO"}, {"CPF_CNPJ_DESTINATARIO", "22.333.444/0001-55"}, {"RG_INSC_DESTINATARIO", "104455667"},
      // Only the city was typed on the bill: it wins over the registered one, the rest stays registered.
      {"ENDERECO_DESTINATARIO", std::nullopt}, {"CIDADE_DESTINATARIO", "Brasília"}, {"UF_DESTINATARIO", std::nullopt},
      {"PROPRIEDADE_RURAL_DESTINATARIO", "0"}, {"ID_PROPRIEDADE_DESTINATARIO", std::nullopt},
      {"NOME_CONSIGNATARIO", "Atacado Norte Ltda"}, {"ENDERECO_CONSIGNATARIO", "Rua 3, 30"},
      {"CIDADE_CONSIGNATARIO", "Goiânia"}, {"UF_CONSIGNATARIO", "GO"},
      {"QUEMPAGA", "0"}, {"SEQUENCIAL_NOTA_SAIDA_FRETE", "7001"},
      {"PESO_FRETE", "5230,5"}, {"VALOR_SUBTOTAL", "1200"}, {"VALOR_DESPESAS", "35"}, {"VALOR_OUTROS", "0"},
      {"VALOR_TOTAL", "1235"}, {"BASE_CALCULO", "1235"}, {"ALIQUOTA", "12"}, {"VALOR_ICMS", "148,2"},
      {"VALOR_SEC_CAT", "0"}, {"VALOR_PEDAGIO", "7,5"},
      {"DESCRICAO_NATUREZA", "Carne bovina resfriada"}, {"QTDE_VOLUMES", "180,5"}, {"ESPECIE", "Caixas"},
      {"PESO_FATURA", "5230,5"}, {"TOTAL_FATURA", "98765,432"}, {"M3_LITROS", "12 m3"},
      {"NOTA_SAIDA_TRANSPORTADA", "45120"}, {"OBSERVACAO", "  Manter refrigerado.\r\nEntre 0 e 4 graus.  \r\n"},
      {"RAZAO_SOCIAL_TRANSPORTADORA", "Transportes Cerrado Ltda"}, {"ENDERECO_TRANSPORTADORA", "Rua 7, 77"},
      {"CIDADE_TRANSPORTADORA", "Goiânia - GO"}, {"CGC_TRANSPORTADORA", "33.444.555/0001-66"},
      {"TELEFONE_TRANSPORTADORA", "(62) 3222-1111"}, {"NOME_MOTORISTA", "João Pereira"},
      {"CNH_MOTORISTA", "01234567890"}, {"RG_MOTORISTA", "1234567 SSP/GO"}, {"CPF_MOTORISTA", "111.222.333-44"},
      {"FONE_MOTORISTA", "(62) 99999-0000"}, {"PLACA", "ABC1D23"}, {"PLACA_CARRETA", "XYZ9K87"},
      {"CIDADE_PLACA", "Goiânia"},
  };
}

inline TestHost::Row billB() {
  // Starts as a copy, so fields not listed below, such as the carrier's, keep bill A's values.
  TestHost::Row r = billA();
  TestHost::Row b = {
      {"NUMERO_CTRC", "1202"}, {"CODIGO_NATUREZA_OPERACAO", "5.101"}, {"DATA_EMISSAO", "18/12/2026"},
      {"NOME_REMETENTE", "José Antônio da Silva"}, {"END_REMETENTE", "Rua do Produtor, 10"}, {"CID_REMETENTE", "Jataí"},
      {"UF_REMETENTE", "MT"}, {"CPF_CNPJ_REMETENTE", "123.456.789-09"}, {"RG_INSC_REMETENTE", "ISENTO"},
      {"PROPRIEDADE_RURAL_REMETENTE", "1"}, {"ID_PROPRIEDADE_REMETENTE", "501"},
      {"NOME_DESTINATARIO", "Maria Souza"}, {"END_DESTIN", "Av. Goiás, 5"}, {"CID_DESTIN", "Rio Verde"},
      {"UF_DESTIN", "MS"}, {"CPF_CNPJ_DESTINATARIO", "987.654.321-00"}, {"RG_INSC_DESTINATARIO", "ISENTO"},
      // A rural property with a typed address and state: those win, the city and papers are the property's.
      {"ENDERECO_DESTINATARIO", "Estrada Vicinal RV-20, Km 8"}, {"CIDADE_DESTINATARIO", std::nullopt},
      {"UF_DESTINATARIO", "TO"}, {"PROPRIEDADE_RURAL_DESTINATARIO", "1"}, {"ID_PROPRIEDADE_DESTINATARIO", "502"},
      {"NOME_CONSIGNATARIO", std::nullopt}, {"ENDERECO_CONSIGNATARIO", std::nullopt},
      {"CIDADE_CONSIGNATARIO", std::nullopt}, {"UF_CONSIGNATARIO", std::nullopt},
      {"QUEMPAGA", "1"}, {"SEQUENCIAL_NOTA_SAIDA_FRETE", "7002"},
      {"PESO_FRETE", "18000"}, {"VALOR_SUBTOTAL", "2500"}, {"VALOR_DESPESAS", "0"}, {"VALOR_OUTROS", "50"},
      {"VALOR_TOTAL", "2550"}, {"BASE_CALCULO", "0"}, {"ALIQUOTA", "0"}, {"VALOR_ICMS", std::nullopt},
      {"VALOR_SEC_CAT", "12,5"}, {"VALOR_PEDAGIO", "30"},
      {"DESCRICAO_NATUREZA", "Bovinos para abate"}, {"QTDE_VOLUMES", "20"}, {"ESPECIE", "Cabeças"},
      {"PESO_FATURA", "18000"}, {"TOTAL_FATURA", "64000"}, {"M3_LITROS", "60 m3"},
      {"NOTA_SAIDA_TRANSPORTADA", "1877"}, {"OBSERVACAO", "Carga viva.\nParada em Caiapônia.\r"},
      {"NOME_MOTORISTA", "Carlos Mendes"}, {"CNH_MOTORISTA", "09876543210"}, {"RG_MOTORISTA", "7654321 SSP/GO"},
      {"CPF_MOTORISTA", "555.666.777-88"}, {"FONE_MOTORISTA", "(64) 98888-1111"}, {"PLACA", "BOI2A34"},
      {"PLACA_CARRETA", std::nullopt}, {"CIDADE_PLACA", "Jataí"},
  };
  // Assignment overwrites the copied value, which insert would not do. A null in b keeps its key,
  // so the field stays known and is merely empty.
  for (auto& [k, v] : b) r[k] = v;
  return r;
}

inline std::map<double, TestHost::Row> ruralProperties() {
  // The ids match those on bill B, 501 for the sender and 502 for the receiver, and the documents
  // differ from the bill's own, so a page shows which source was used.
  return {
      {501, {{"PROPRIEDADE", "Fazenda Boa Vista"}, {"CIDADE", "Mineiros"}, {"UF", "GO"}, {"CPF", "555.444.333-22"},
             {"INSCRICAO", "10.987.654-3"}}},
      {502, {{"PROPRIEDADE", "Sítio Santa Luzia"}, {"CIDADE", "Montividiu"}, {"UF", "GO"},
             {"CPF", "11.222.333/0001-44"}, {"INSCRICAO", "10.555.111-2"}}},
  };
}

}  // namespace varno::test
