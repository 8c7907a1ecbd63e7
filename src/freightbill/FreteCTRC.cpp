/*
 * Prints the freight bills selected on a C host's screen, each on its own page, as text placed by
 * row and column. HostScreen wraps the host's callbacks and turns their failure codes into
 * exceptions; `imprime` walks the selection and hands each bill to one of two layout functions,
 * then closes the printer and refreshes the list. The callbacks read whatever row the host has
 * current, so a bill must be selected before a layout reads fields, and a property opened before
 * its texts are read.
 */
#include "freightbill/FreteCTRC.h"

#include <cmath>
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/report/TextPrinter.h"

namespace varno::freightbill {

namespace {

using report::TextFonts;
using report::TextPrinter;

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// True when the host's record is new enough to carry the member.
template <class M>
bool covers(const VarnoFreightBillForm& f, M VarnoFreightBillForm::*member) {
  // Offset of the member plus its size. A member of 8 bytes at offset 120 needs a struct_size of
  // at least 128; with less, its bytes lie past what the host allocated and must not be read.
  size_t end = reinterpret_cast<const char*>(&(f.*member)) - reinterpret_cast<const char*>(&f) + sizeof(M);
  return f.struct_size >= end;
}

// The host's freight-bill screen as the layouts read it: the freight query's current
// row, the rural-property lookup and the filter.
class HostScreen {
 public:
  explicit HostScreen(VarnoFreightBillForm* form) : f_(form) {
    if (!f_) fail(QStringLiteral("Tela de conhecimentos de frete não informada."));
    // printer_output is the last of the base members, so covering it covers all those before it.
    // The size test stands first because the pointer tests after it already read the struct.
    if (!covers(*f_, &VarnoFreightBillForm::printer_output) || !f_->selected_count || !f_->select_bill ||
        !f_->field_text || !f_->field_is_null || !f_->field_number || !f_->property_open || !f_->property_text)
      fail(QStringLiteral("Tela de conhecimentos de frete incompleta."));
  }

  VarnoFreightBillForm& form() { return *f_; }

  // A negative count from the host is taken as an empty selection.
  int selectedCount() { return std::max(0, f_->selected_count(f_->host)); }

  void selectBill(int index) {
    // The host counts from 0, the message from 1: index 0 is reported as bill 1.
    if (f_->select_bill(f_->host, index) != 0)
      fail(hostError(QStringLiteral("Não foi possível posicionar no conhecimento selecionado %1.").arg(index + 1)));
  }

  QString text(const char* field) { return read(f_->field_text, "Q_Fretes", field); }
  bool isNull(const char* field) {
    // field_is_null and field_number cannot report an unknown field, so its existence is probed
    // first; otherwise a misspelt name would pass for a real value.
    require(field);
    return f_->field_is_null(f_->host, field) != 0;
  }
  double number(const char* field) {
    require(field);
    return f_->field_number(f_->host, field);
  }
  // Rounds to nearest instead of cutting, so a flag that arrives as 0.9999 counts as 1, not 0.
  long long integer(const char* field) { return static_cast<long long>(std::nearbyint(number(field))); }

  void openProperty(double id) {
    if (f_->property_open(f_->host, id) != 0)
      fail(hostError(QStringLiteral("Não foi possível consultar a propriedade rural %1.")
                         .arg(QString::fromStdString(db::formatFloat("0", id)))));
  }
  QString property(const char* field) { return read(f_->property_text, "Q_PropriedadeRural", field); }

  QString printerOutput() const {
    return f_->printer_output ? QString::fromUtf8(f_->printer_output) : QString();
  }

  QString hostError(const QString& fallback) const {
    // last_error is a later member: an older host's struct may end before it, so the size is
    // tested before the pointer is read.
    if (covers(*f_, &VarnoFreightBillForm::last_error) && f_->last_error) {
      const char* e = f_->last_error(f_->host);
      if (e && *e) return QString::fromUtf8(e);
    }
    return fallback;
  }

 private:
  using Reader = int (*)(void*, const char*, char*, size_t);

  static QString missing(const char* dataset, const char* field) {
    return QStringLiteral("%1: Campo '%2' não encontrado.").arg(QLatin1String(dataset), QLatin1String(field));
  }

  void require(const char* field) {
    // Size 0 with no buffer asks only for the length; a negative answer means the query lacks the
    // field.
    if (f_->field_text(f_->host, field, nullptr, 0) < 0) fail(missing("Q_Fretes", field));
  }

  QString read(Reader reader, const char* dataset, const char* field) {
    std::vector<char> buf(256);
    int n = reader(f_->host, field, buf.data(), buf.size());
    if (n < 0) fail(missing(dataset, field));
    // n is the full length without the NUL, so a text of exactly 256 bytes was cut too. One of 300
    // bytes gets a buffer of 301 and is read again.
    if (static_cast<size_t>(n) >= buf.size()) {
      buf.assign(static_cast<size_t>(n) + 1, 0);
      n = reader(f_->host, field, buf.data(), buf.size());
      if (n < 0) fail(missing(dataset, field));
      // The second answer may be longer than the first; the length is held to what the buffer
      // contains.
      n = std::min<int>(n, static_cast<int>(buf.size()) - 1);
    }
    return QString::fromUtf8(buf.data(), n);
  }

  // Not owned: the host keeps the struct alive during the call.
  VarnoFreightBillForm* f_;
};

// "000000": the integer part, zero-padded to six digits.
QString seisDigitos(double v) {
  // 1234.9 gives "001234" and -12 gives "-000012", the sign standing outside the padding. A number
  // of seven digits is not cut.
  double ip = std::trunc(v);
  QString digits = QString::number(std::fabs(ip), 'f', 0).rightJustified(6, QLatin1Char('0'));
  return ip < 0 ? QLatin1Char('-') + digits : digits;
}

QString formata(const char* pattern, double v) { return QString::fromStdString(db::formatFloat(pattern, v)); }

// Leading and trailing blanks and control characters go.
QString apara(const QString& s) {
  // Compares against the blank's code, so tabs and line breaks go too, but a non-breaking space
  // stays. A text of blanks only ends with b equal to e and comes back empty.
  int b = 0, e = s.size();
  while (b < e && s[b].unicode() <= ' ') ++b;
  while (e > b && s[e - 1].unicode() <= ' ') --e;
  return s.mid(b, e - b);
}

// Trimming comes first so that line breaks at either end vanish; only the inner ones become
// blanks.
QString observacao(HostScreen& s) { return RetiraQuebraLinha(apara(s.text("OBSERVACAO"))); }

// One party's texts, copied out of the host, so they stay valid when the property lookup is opened
// again for the other party.
struct Parte {
  QString endereco, cidade, uf, documento, inscricao;
};

Parte remetente(HostScreen& s) {
  // Flag 1 takes the whole party from the rural property; any other value takes it from the bill's
  // own row.
  if (s.number("PROPRIEDADE_RURAL_REMETENTE") == 1) {
    s.openProperty(s.number("ID_PROPRIEDADE_REMETENTE"));
    return {s.property("PROPRIEDADE"), s.property("CIDADE"), s.property("UF"), s.property("CPF"),
            s.property("INSCRICAO")};
  }
  return {s.text("END_REMETENTE"), s.text("CID_REMETENTE"), s.text("UF_REMETENTE"), s.text("CPF_CNPJ_REMETENTE"),
          s.text("RG_INSC_REMETENTE")};
}

// The address typed on the bill comes first, then the property's or the registered one.
Parte destinatario(HostScreen& s, bool& propriedadeRural) {
  propriedadeRural = s.number("PROPRIEDADE_RURAL_DESTINATARIO") == 1;
  // The fallback is a callable so that its field is read only when the typed one is null. A typed
  // field that is empty but not null still wins.
  auto digitado = [&](const char* field, auto otherwise) {
    return s.isNull(field) ? otherwise() : s.text(field);
  };
  if (propriedadeRural) {
    s.openProperty(s.number("ID_PROPRIEDADE_DESTINATARIO"));
    Parte p;
    p.endereco = digitado("ENDERECO_DESTINATARIO", [&] { return s.property("PROPRIEDADE"); });
    p.cidade = digitado("CIDADE_DESTINATARIO", [&] { return s.property("CIDADE"); });
    p.uf = digitado("UF_DESTINATARIO", [&] { return s.property("UF"); });
    // Document and registration have no typed counterpart here; they come straight from the
    // property.
    p.documento = s.property("CPF");
    p.inscricao = s.property("INSCRICAO");
    return p;
  }
  Parte p;
  p.endereco = digitado("ENDERECO_DESTINATARIO", [&] { return s.text("END_DESTIN"); });
  p.cidade = digitado("CIDADE_DESTINATARIO", [&] { return s.text("CID_DESTIN"); });
  p.uf = digitado("UF_DESTINATARIO", [&] { return s.text("UF_DESTIN"); });
  p.documento = s.text("CPF_CNPJ_DESTINATARIO");
  p.inscricao = s.text("RG_INSC_DESTINATARIO");
  return p;
}

void imprimePelvarin(HostScreen& s, TextPrinter& rd) {
  const TextFonts f = 0;
  // Runs a database query before the first text of this bill is placed, so a failure there leaves
  // none of the bill's texts on the page.
  QString tipo = TipoPagamentoNotaFrete(s.number("SEQUENCIAL_NOTA_SAIDA_FRETE"));
  rd.impF(3, 120, seisDigitos(s.number("NUMERO_CTRC")), f);
  rd.impF(2, 120, s.text("CODIGO_NATUREZA_OPERACAO"), f);
  rd.impF(4, 120, s.text("DATA_EMISSAO"), f);

  rd.impF(8, 12, s.text("NOME_REMETENTE"), f);
  Parte r = remetente(s);
  rd.impF(9, 12, r.endereco, f);
  rd.impF(10, 12, r.cidade, f);
  rd.impF(10, 60, r.uf, f);
  rd.impF(11, 41, r.documento, f);
  rd.impF(11, 12, r.inscricao, f);

  rd.impF(8, 81, s.text("NOME_DESTINATARIO"), f);
  bool rural = false;
  Parte d = destinatario(s, rural);
  rd.impF(9, 81, d.endereco, f);
  rd.impF(10, 81, d.cidade, f);
  rd.impF(10, 130, d.uf, f);
  rd.impF(11, 110, d.documento, f);
  // The registration starts one column further left when it comes from a rural property.
  rd.impF(11, rural ? 80 : 81, d.inscricao, f);

  rd.impF(13, 12, s.text("NOME_CONSIGNATARIO"), f);
  rd.impF(14, 12, s.text("ENDERECO_CONSIGNATARIO"), f);
  rd.impF(15, 12, s.text("CIDADE_CONSIGNATARIO"), f);
  rd.impF(15, 60, s.text("UF_CONSIGNATARIO"), f);

  bool pagoRemetente = s.integer("QUEMPAGA") == 0;
  // The payment type picks the pair of columns and QUEMPAGA the one within it: "AV" with 0 marks
  // column 24, "AV" with another value 30; other types mark 50 or 57.
  int coluna = tipo == QLatin1String("AV") ? (pagoRemetente ? 24 : 30) : (pagoRemetente ? 50 : 57);
  rd.impF(17, coluna, QStringLiteral("X"), f);

  rd.impD(20, 11, formata("0.00", s.number("PESO_FRETE")), f);
  rd.impD(20, 29, formata("0.00", s.number("VALOR_SUBTOTAL")), f);
  // These two columns are filled with a literal zero, not with a field of the bill.
  rd.impD(20, 43, QStringLiteral("0,00"), f);
  rd.impD(20, 56, QStringLiteral("0,00"), f);
  rd.impD(20, 66, formata("0.00", s.number("VALOR_DESPESAS")), f);
  rd.impD(20, 76, formata("0.00", s.number("VALOR_OUTROS")), f);
  rd.impD(20, 94, formata("0.00", s.number("VALOR_TOTAL")), f);
  rd.impD(20, 110, formata("0.00", s.number("BASE_CALCULO")), f);
  rd.impD(20, 119, formata("0.0", s.number("ALIQUOTA")), f);
  rd.impD(20, 132, formata("0.00", s.number("VALOR_ICMS")), f);

  rd.impF(23, 3, s.text("DESCRICAO_NATUREZA"), f);
  rd.impF(23, 25, formata("0", s.number("QTDE_VOLUMES")), f);
  rd.impF(23, 37, s.text("ESPECIE"), f);
  rd.impD(23, 63, formata("0.00", s.number("PESO_FATURA")), f);
  rd.impD(23, 84, formata("0.00", s.number("TOTAL_FATURA")), f);
  rd.impF(25, 3, seisDigitos(s.number("NOTA_SAIDA_TRANSPORTADA")), f);
  rd.impF(28, 6, observacao(s), f);
}

void imprimeDunmere(HostScreen& s, TextPrinter& rd) {
  const TextFonts n = report::tfNormal;
  const TextFonts c = report::tfComp17;
  rd.impF(6, 86, s.text("CODIGO_NATUREZA_OPERACAO"), n);
  QString emissao = s.text("DATA_EMISSAO");
  // Cuts day, month and year by position, so the host's display text must be laid out like
  // "05/03/2024": it gives "05", "03" and "2024". A shorter text yields shorter or empty pieces,
  // without an error.
  rd.impF(8, 83, emissao.mid(0, 2), n);
  rd.impF(8, 90, emissao.mid(3, 2), n);
  rd.impF(8, 97, emissao.mid(6, 4), n);

  rd.impF(10, 11, s.text("NOME_REMETENTE"), n);
  Parte r = remetente(s);
  rd.impF(12, 11, r.endereco, n);
  rd.impF(13, 11, r.cidade, n);
  rd.impF(13, 76, r.uf, n);
  rd.impF(14, 11, r.documento, n);
  rd.impF(15, 11, r.inscricao, n);

  rd.impF(17, 11, s.text("NOME_DESTINATARIO"), n);
  bool rural = false;
  Parte d = destinatario(s, rural);
  rd.impF(19, 11, d.endereco, n);
  rd.impF(20, 11, d.cidade, n);
  rd.impF(20, 76, d.uf, n);
  rd.impF(21, 11, d.documento, n);
  rd.impF(22, 11, d.inscricao, n);

  // Unlike the other layout, this mark depends on QUEMPAGA alone, so no payment query is run.
  rd.impF(24, s.integer("QUEMPAGA") == 0 ? 12 : 24, QStringLiteral("X"), n);
  rd.impF(24, 63, s.isNull("CIDADE_DESTINATARIO") ? s.text("CID_DESTIN") : s.text("CIDADE_DESTINATARIO"), n);

  rd.impF(28, 1, s.text("DESCRICAO_NATUREZA"), c);
  rd.impF(28, 29, formata("0", s.number("QTDE_VOLUMES")), n);
  rd.impF(28, 42, s.text("ESPECIE"), n);
  rd.impD(28, 71, formata("0.00", s.number("PESO_FATURA")), n);
  // Printed as the host displays it, with no number pattern applied here.
  rd.impD(28, 83, s.text("M3_LITROS"), n);
  rd.impF(28, 86, seisDigitos(s.number("NOTA_SAIDA_TRANSPORTADA")), n);
  rd.impD(28, 130, formata("0.00", s.number("TOTAL_FATURA")), n);

  rd.impD(32, 16, formata("0.00", s.number("PESO_FRETE")), c);
  rd.impD(32, 35, formata("0.00", s.number("VALOR_SUBTOTAL")), n);
  rd.impD(32, 47, formata("0.00", s.number("VALOR_SEC_CAT")), c);
  rd.impD(32, 58, formata("0.00", s.number("VALOR_DESPESAS")), c);
  rd.impD(32, 67, formata("0.00", s.number("VALOR_PEDAGIO")), c);
  rd.impD(32, 76, formata("0.00", s.number("VALOR_OUTROS")), c);
  rd.impD(32, 94, formata("0.00", s.number("VALOR_TOTAL")), n);
  rd.impD(32, 110, formata("0.00", s.number("BASE_CALCULO")), n);
  rd.impD(32, 119, formata("0.0", s.number("ALIQUOTA")), n);
  rd.impD(32, 130, formata("0.00", s.number("VALOR_ICMS")), n);

  rd.impF(36, 10, s.text("RAZAO_SOCIAL_TRANSPORTADORA"), n);
  rd.impF(36, 78, s.text("NOME_MOTORISTA"), n);
  rd.impF(37, 10, s.text("ENDERECO_TRANSPORTADORA"), n);
  rd.impF(37, 78, s.text("CNH_MOTORISTA"), n);
  rd.impF(37, 105, s.text("RG_MOTORISTA"), n);
  rd.impF(38, 10, s.text("CIDADE_TRANSPORTADORA"), n);
  rd.impF(38, 78, s.text("PLACA"), n);
  rd.impF(38, 112, s.text("PLACA_CARRETA"), n);
  rd.impF(39, 10, s.text("CGC_TRANSPORTADORA"), n);
  rd.impF(39, 47, s.text("TELEFONE_TRANSPORTADORA"), n);
  rd.impF(39, 78, s.text("CIDADE_PLACA"), n);
  rd.impF(40, 78, s.text("FONE_MOTORISTA"), n);
  rd.impF(40, 105, s.text("CPF_MOTORISTA"), n);
  rd.impF(34, 82, observacao(s), c);
}

void atualiza(HostScreen& s) { AtualizaConsultaFretes(s.form()); }

using Layout = void (*)(HostScreen&, TextPrinter&);

void imprime(VarnoFreightBillForm* form, int linhas, Layout layout) {
  // Stands outside the try blocks below: an absent or incomplete screen fails here, before a
  // printer is opened and with no refresh.
  HostScreen screen(form);
  TextPrinter rd;
  rd.linesPerInch = 6;
  rd.defaultPitch = 17;
  rd.linesPerPage = linhas;
  rd.columnsPerLine = 140;
  rd.output = screen.printerOutput();
  rd.title = QStringLiteral("Conhecimento de Frete");

  // Whatever happens, the job is finished and the list refreshed; the first error
  // then goes on to the host.
  std::exception_ptr failure;
  try {
    rd.abrir();
    // Read once, before the loop. With nothing selected the printer is still opened and closed,
    // and the list refreshed.
    const int count = screen.selectedCount();
    for (int i = 0; i < count; ++i) {
      screen.selectBill(i);
      // A page break goes between bills, not before the first: three bills make two breaks.
      if (i > 0) rd.novaPagina();
      layout(screen, rd);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    // Runs even when opening or a layout failed. An error here is kept only if there was none
    // before, so the host hears of the original cause.
    rd.fechar();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  try {
    // Must follow the printing loop, because it reopens the query whose rows the layouts read.
    atualiza(screen);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

QString RetiraQuebraLinha(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
  return out;
}

QString TipoPagamentoNotaFrete(double sequencialNotaFrete) {
  return db::withQuery([&](db::Query& q) {
    q.sql().add("SELECT DISTINCT TMP.tipo");
    q.sql().add("  FROM (SELECT EC.TIPO");
    q.sql().add("          FROM VARNO_FIN.TITULO_RECEBER TR,");
    q.sql().add("               VARNO_FIN.ESPECIE_COBRANCA EC,");
    q.sql().add("               VARNO_FIN.RELACIONAMENTO_TITULO_RECEBER RC");
    q.sql().add("         WHERE TR.ID_ESPECIE_COBRANCA = EC.ID_ESPECIE_COBRANCA");
    q.sql().add("           AND TR.SEQUENCIAL_TITULO_RECEBER = RC.SEQUENCIAL_TITULO_RECEBER");
    q.sql().add("           AND RC.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_FRETE) TMP");
    q.paramByName("SEQUENCIAL_NOTA_FRETE").setAsFloat(sequencialNotaFrete);
    q.open();
    // A bill without titles counts as "AV", which the layout compares against to choose its
    // column.
    if (q.isEmpty()) return QStringLiteral("AV");
    // Only the first row is read, even if the titles have several distinct types.
    return QString::fromStdString(q.fieldByName("TIPO").asString());
  });
}

void AtualizaConsultaFretes(VarnoFreightBillForm& form) {
  // Built for its checks of the struct and for its error text; it holds only a pointer to the
  // form.
  HostScreen screen(&form);
  // A state left out is passed as a single blank, not as an empty text or null.
  const char* pendentes = form.pending ? "P" : " ";
  const char* impressos = form.printed ? "I" : " ";
  const char* cancelados = form.cancelled ? "C" : " ";
  // Preferred over refresh because it returns a result that can be reported; refresh returns
  // nothing. A host that offers neither keeps its list as it is.
  if (covers(form, &VarnoFreightBillForm::reopen) && form.reopen) {
    if (form.reopen(form.host, form.company_code, pendentes, impressos, cancelados, form.first_day, form.last_day) != 0)
      fail(screen.hostError(QStringLiteral("Não foi possível atualizar a lista de conhecimentos de frete.")));
  } else if (form.refresh) {
    form.refresh(form.host);
  }
}

// The layouts share all page settings except the line count, passed here.
void ImprimeFreteCTRCPelvarin(VarnoFreightBillForm*& form) { imprime(form, 36, imprimePelvarin); }

void ImprimeFreteCTRCDunmere(VarnoFreightBillForm*& form) { imprime(form, 48, imprimeDunmere); }

}  // namespace varno::freightbill
