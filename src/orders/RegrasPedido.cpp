/*
 * Keeps an order's row as two sets of values, current and old, and applies the order's rules to it
 * and to single values. A row is copied out of the dataset by de, read or changed as a plain
 * value, and copied back by aplicaEm. The rules on discounts, freight, delivery, registry status,
 * limits and credit work on their arguments alone and answer with a refusal, a flag or a value.
 * The reservation of an invoice number, at the end, works straight on the database and depends on
 * the order of its steps.
 */
#include "orders/RegrasPedido.h"

#include <cmath>

#include "common/RotinasBanco.h"
#include "orders/RegrasPedido_Sql.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace varno::orders {

namespace {

using ui::MsgKind;

QString txt(const db::Value& v) { return v.isNull() ? QString() : QString::fromStdString(v.asString()); }
// Rounds to the nearest whole number, so a key held as a double prints without decimals.
QString inteiro(double v) { return QString::number(static_cast<long long>(std::llround(v))); }

}  // namespace

// ------------------------------------------------------------------ the row

LinhaPedido LinhaPedido::de(const db::Dataset& d) {
  LinhaPedido l;
  l.inserindo = d.state() == db::DatasetState::Insert;
  for (const db::Field* f : d.fields()) {
    l.atual[f->fieldName()] = f->value();
    // A new row has null as every old value, so mudou answers true for each column already filled.
    l.antigo[f->fieldName()] = l.inserindo ? db::Value() : f->oldValue();
  }
  return l;
}

void LinhaPedido::aplicaEm(db::Dataset& d) const {
  for (const auto& [coluna, valor] : atual) {
    db::Field* f = d.findField(coluna);
    // Columns the dataset lacks are skipped, and equal values are not set again, so unchanged
    // fields are left untouched.
    if (f && !MesmoValor(f->value(), valor)) f->setValue(valor);
  }
}

db::Value LinhaPedido::v(const std::string& coluna) const {
  auto it = atual.find(coluna);
  // An unknown column reads as null, the same as an empty one; a misspelt name therefore raises no
  // error here, and f turns a value that does not convert into 0.
  return it == atual.end() ? db::Value() : it->second;
}
double LinhaPedido::f(const std::string& coluna) const {
  const db::Value x = v(coluna);
  double r = 0;
  return x.toFloat(r) ? r : 0;
}
QString LinhaPedido::s(const std::string& coluna) const { return txt(v(coluna)); }
bool LinhaPedido::vazio(const std::string& coluna) const { return s(coluna).trimmed().isEmpty(); }
bool LinhaPedido::mudou(const std::string& coluna) const {
  auto it = antigo.find(coluna);
  return !MesmoValor(v(coluna), it == antigo.end() ? db::Value() : it->second);
}

bool MesmoValor(const db::Value& a, const db::Value& b) {
  // Null equals only null, so a column going from null to 0 counts as changed.
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  double x = 0, y = 0;
  // Numbers are compared before text, so the same amount written in two ways, such as 10 and 10.0,
  // is not taken for a change.
  if (a.toFloat(x) && b.toFloat(y)) return x == y;
  return a.asString() == b.asString();
}

// ------------------------------------------------------------------ single rules

QString TipoFrete(const db::Value& modalidade) {
  double m = 0;
  if (!modalidade.toFloat(m)) return QStringLiteral("C");
  // Modalities 1, 2 and 4 give "F"; the others, and a value that is not a number, give "C".
  return (m == 1 || m == 2 || m == 4) ? QStringLiteral("F") : QStringLiteral("C");
}

std::optional<RecusaPedido> VerificaDescontos(double promocional, double especial, double duplicata, double promocionalAte,
                                        double especialAte, double financeiroAte) {
  // A maximum of 0 means no ceiling for that discount, and a discount equal to its maximum passes:
  // with 5 as maximum, 5 is accepted and 5.01 refused.
  if (promocionalAte != 0 && promocional > promocionalAte)
    return recusa(MsgKind::Error, QString::fromUtf8("O desconto promocional informado é maior que o desconto "
                                                    "promocional máximo permitido."));
  if (especialAte != 0 && especial > especialAte)
    return recusa(MsgKind::Error, QString::fromUtf8("O desconto especial informado é maior que o desconto especial "
                                                    "máximo permitido."));
  if (financeiroAte != 0 && duplicata > financeiroAte)
    return recusa(MsgKind::Error, QString::fromUtf8("O desconto financeiro informado é maior que o desconto "
                                                    "financeiro máximo permitido."));
  return std::nullopt;
}

std::optional<RecusaPedido> VerificaCobrancaFrete(const db::Value& modalidade, const db::Value& cobrarFreteVenda) {
  double m = 0, c = 0;
  modalidade.toFloat(m);
  cobrarFreteVenda.toFloat(c);
  if (m != 0 && m != 3 && c == 1)
    return recusa(MsgKind::Error, QString::fromUtf8("Atenção! Só é permitido cobrar frete do cliente caso a "
                                                    "modalidade for ZERO ou TRÊS! "));
  return std::nullopt;
}

QString MensagemClienteSemRegiao() {
  return QString::fromUtf8(" Este cliente não tem uma região de venda cadastrada.\r Cadastre uma região para o "
                           "cliente ou informe uma região \r na tela de seleção de pedidos.");
}

db::DateTime LimiteEntrega(db::DateTime emissao, int dias, const QString& tipoDias,
                           const std::function<db::DateTime(db::DateTime)>& prorroga) {
  const db::DateTime inicio = emissao.date();
  if (tipoDias != "U") return inicio + dias;
  db::DateTime d = inicio;
  // Each day is moved on by prorroga before the next is added, so the days skipped in between do
  // not use up the count. If prorroga moves weekends to Monday, 2 days from a Friday end on
  // Tuesday: Saturday becomes Monday, then Tuesday. With dias at 0 the limit is the issue day.
  for (int i = 0; i < dias; ++i) d = prorroga(d + 1).date();
  return d;
}

std::optional<RecusaPedido> VerificaDataEntrega(const db::Value& emissao, const db::Value& entrega,
                                          const db::Value& diasMaximo, const QString& tipoDias,
                                          const std::function<db::DateTime(db::DateTime)>& prorroga) {
  // Without a configured maximum there is nothing to hold the date against (a missing
  // parameter is not "zero days": it would refuse every delivery after the issue day).
  if (emissao.isNull() || entrega.isNull() || diasMaximo.isNull()) return std::nullopt;
  const int dias = static_cast<int>(diasMaximo.asInteger());
  const db::DateTime e = emissao.asDateTime().date();
  const db::DateTime limite = LimiteEntrega(e, dias, tipoDias, prorroga);
  // Compared as whole days, so delivery on the issue day passes at any hour. A delivery before the
  // issue day is refused with the same message as one past the limit.
  const db::DateTime ent = entrega.asDateTime().date();
  if (ent > limite || e > ent)
    return recusa(MsgKind::Error, QString::fromUtf8("Data de Entrega ultrapassou o limite permitido de ") +
                                      QString::number(dias) + " dias" +
                                      (tipoDias == "U" ? QString::fromUtf8(" úteis") : QString()) +
                                      QString::fromUtf8("! Verificar o Parametro \"Dias Máximo Entrega\" nos cadastro "
                                                        "de Parametro Comercial!"));
  return std::nullopt;
}

// ------------------------------------------------------------------ tax registry

QString SituacaoRegistro(int resultado, bool registroRespondeu) {
  switch (resultado) {
    case 0:
    case 2: return QStringLiteral("H");
    case 1: return QStringLiteral("B");
    // With -1 the order is enabled if the registry did respond; otherwise it gets "N", the status
    // that still lets a user enable it by hand. "F" never comes from here.
    case -1: return registroRespondeu ? QStringLiteral("H") : QStringLiteral("N");
    default: return QStringLiteral("N");
  }
}

QString TextoSituacaoSefaz(const QString& s) {
  if (s == "F") return QString::fromUtf8("HABILITADO PELO USUÁRIO");
  if (s == "H") return QStringLiteral("HABILITADO");
  if (s == "B") return QString::fromUtf8("NÃO HABILITADO - VENDA BLOQUEADA!");
  return QString::fromUtf8("Não foi possível consultar...");
}

QString NomeArquivoRegistro(const QString& cnpj, db::DateTime dia) {
  QString digitos;
  // Keeping only the digits gives the same name for a formatted and a bare number, and keeps the
  // slash of a formatted one out of the file name. The date makes one name per day.
  for (QChar c : cnpj)
    if (c.isDigit()) digitos += c;
  return digitos + QString::fromStdString(dia.format("ddmmyyyy")) + ".xml";
}

// ------------------------------------------------------------------ limits

double LimitePorPedido(double limitePedido, double limitePedidoRede) {
  if (limitePedido > 0) return limitePedido;
  // The network's limit steps in only when the order's own is exactly 0; a negative own limit ends
  // as 0, which ExcedeLimitePedido reads as no limit.
  if (limitePedido == 0 && limitePedidoRede > 0) return limitePedidoRede;
  return 0;
}

bool ExcedeLimitePedido(double limite, double valorTotal, double valorPendente) {
  return limite > 0 && valorTotal + valorPendente > limite;
}

bool ExcedeLimiteDia(double limite, double totalDia, double valorTotal, double valorPendente) {
  if (limite <= 0) return false;
  const double resta = limite - totalDia;
  // Once the day's total has used up the limit, any order exceeds it, even one of value 0.
  // Otherwise the order may use exactly what is left: limit 1000 and day total 700 leave 300, so
  // 250 plus 50 pending passes.
  if (resta <= 0) return true;
  return resta < valorTotal + valorPendente;
}

bool ExcedeCredito(double bloqueioCategoria, double bloqueioCliente, double valorPendente, double disponivel) {
  // Both the category and the customer must ask for the block; pending value equal to the
  // available credit still passes.
  return bloqueioCategoria == 1 && bloqueioCliente == 1 && valorPendente > disponivel;
}

AlturasPainelCliente AlturasPainelSituacaoCliente(bool botaoSolicitaVisivel, int alturaBotaoSolicita) {
  AlturasPainelCliente a;
  // The 35 includes the request button, so hiding a button 25 high leaves 10.
  a.vencimentos = botaoSolicitaVisivel ? 35 : 35 - alturaBotaoSolicita;
  a.situacao = 116;
  return a;
}

int AlturaGrupoSituacaoCliente(bool pagamentoVisivel, int alturaPagamento, bool vencimentosVisivel,
                               int alturaVencimentos) {
  return (pagamentoVisivel ? alturaPagamento : 0) + 168 + (vencimentosVisivel ? alturaVencimentos : 0);
}

// ------------------------------------------------------------------ reserved number

std::optional<RecusaPedido> GeraRegistroNumeroReservado(const LinhaPedido& l) {
  const db::Value pedido = l.v("SEQUENCIAL_PEDIDO");
  // The order's own reservation goes first, so a changed number replaces it and a cleared one,
  // null or 0, simply frees it. This has already run when a refusal is returned, and nothing here
  // commits or rolls back.
  db::exec("DELETE /*PRG# 0263*/ FROM VARNO_MAT.INUTILIZACAO_NFE WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
           {{"SEQUENCIAL_PEDIDO", pedido}});
  const double numero = l.f("NUMERO_RESERVADO_NOTA");
  if (l.v("NUMERO_RESERVADO_NOTA").isNull() || numero == 0) return std::nullopt;
  const db::ParamValues chave{{"SERIE", db::Value(l.s("SERIE_RESERVADO_NOTA").toStdString())},
                              {"NUMERO", db::Value(numero)},
                              {"SEQUENCIAL_PEDIDO", db::Value(pedido.asFloat())}};
  auto deOutro = [&]() -> std::optional<RecusaPedido> {
    // The row's existence is tested apart from its text, so a reservation with an empty reason
    // still refuses the number.
    const bool existe = db::withQuery([&](db::Query& q) {
      q.sql().setText(sql::kReservaDeOutroPedido);
      for (const auto& [n, v] : chave) q.paramByName(n).setValue(v);
      q.open();
      return !q.isEmpty();
    });
    if (!existe) return std::nullopt;
    const QString motivo = txt(db::scalar(sql::kReservaDeOutroPedido, chave));
    return recusa(MsgKind::Warning, QString::fromUtf8("Numeração de Nota Fiscal Reservada não permitida! ") + motivo +
                                        "! Verifique!");
  };
  if (auto r = deOutro()) return r;
  // The sequence is drawn after the test, so a number refused there uses up no id.
  const double id = common::ProximoSequencial("varno_mat.sq_inutilizacao_nfe");
  try {
    db::exec(sql::kInsereReserva,
             {{"ID", db::Value(id)},
              {"SERIE", db::Value(l.s("SERIE_RESERVADO_NOTA").toStdString())},
              {"NUMERO", db::Value(numero)},
              {"MOTIVO", db::Value(("Numeração Reservada para o Pedido " + inteiro(pedido.asFloat())).toStdString())},
              {"CODIGO_EMPRESA", l.v("CODIGO_EMPRESA")},
              {"SEQUENCIAL_PEDIDO", pedido}});
  } catch (const db::DbError&) {
    // Another order took the number between the test and the insert (the unique key).
    if (auto r = deOutro()) return r;
    // No other order holds the number, so the insert failed for another cause and the caller must
    // see the error.
    throw;
  }
  return std::nullopt;
}

}  // namespace varno::orders
