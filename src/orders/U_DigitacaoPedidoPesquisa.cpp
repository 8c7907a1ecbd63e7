// The order list's search: the conditions a search puts into the list query, the filters and
// search panels that follow the chosen field and period, and the item detail of the listed orders.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <memory>

#include "common/RotinasBanco.h"
#include "common/RotinasTexto.h"
#include "forms/U_PesquisaGlobal5.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedido_Partes.h"
#include "orders/U_DigitacaoPedido_Sql.h"
#include "platform/ui/Prompts.h"

namespace varno::orders {

using lista::deQDate;
using lista::paraQDate;

namespace lista {

// Callers run this after their last substituiMarcador and before binding values, because the
// conditions put into the text decide which parameters exist. Each name is looked up with find and
// skipped when absent: PESQUISA, for example, comes in with a condition from
// MontaCondicaoPesquisa.
void declaraParametrosLista(db::Query& q) {
  for (const char* n : {"CODIGO_EMPRESA", "SOMENTE_AGUARDANDO_LIBERACAO", "CONSULTA", "REGIAO_VENDA",
                        "CODIGO_EQUIPE_VENDA"})
    if (db::Param* p = q.params().find(n)) p->setDataType(db::FieldType::Float);
  for (const char* n : {"DATA", "DATA_FINAL"})
    if (db::Param* p = q.params().find(n)) p->setDataType(db::FieldType::DateTime);
  if (db::Param* p = q.params().find("PESQUISA")) p->setDataType(db::FieldType::String);
}

// Rewrites the whole SQL text of q, so it belongs before the parameters are typed and bound. The
// marker is used up by the replacement; a new search has to start again from the text that still
// holds it.
void substituiMarcador(db::Query& q, const QString& marcador, const QString& texto) {
  QStringList linhas;
  for (const std::string& l : q.sql().lines()) linhas << QString::fromStdString(l);
  common::SubstituiTextoSQL(linhas, marcador, texto);
  q.sql().setText(linhas.join('\n').toStdString());
}

}  // namespace lista

using lista::substituiMarcador;

namespace {

// The period on the date the list is searched by (issue or invoicing), one text a date so that
// the index on the company and that date serves it: a date's day lies between the two days
// exactly when the date is at or after the first midnight and before the one after the last day.
const char* const kFiltroDataEmissao =
    " AND PEDIDO.DATA_EMISSAO >= TRUNC(:DATA) AND PEDIDO.DATA_EMISSAO < TRUNC(:DATA_FINAL) + 1";
// An order without an invoicing date fails both comparisons, as NULL does in SQL, so a search by
// this date lists invoiced orders only.
const char* const kFiltroDataFaturamento =
    " AND PEDIDO.DATA_FATURAMENTO >= TRUNC(:DATA) AND PEDIDO.DATA_FATURAMENTO < TRUNC(:DATA_FINAL) + 1";

}  // namespace

// ------------------------------------------------------------------ pure pieces

QString SomenteDigitos(const QString& texto) {
  // Signs, separators and letters are dropped, not treated as an error: "12-A3" gives "123" and
  // "1,5" gives "15". Text without digits gives an empty string, which callers have to handle.
  QString r;
  for (QChar c : texto)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
  return r;
}

// Turns the search box into a marker of the list query, the condition to put there and the value
// to bind. Blank text, or a field or operator outside the two switches, gives nullopt and the
// search runs without a condition. The typed value never enters the SQL text; it travels in valor
// as :PESQUISA. Order number, opIgual and " 123 " give " AND PEDIDO.NUMERO_PEDIDO  = :PESQUISA"
// with the value "123".
std::optional<CondicaoPesquisa> MontaCondicaoPesquisa(int campo, int operador, const QString& valorDigitado) {
  QString valor = valorDigitado.trimmed();
  // Word_SearchExit reduces the team code the same way before it looks up the name, so the label
  // and the search work on the same digits.
  if (campo == cpEquipeVenda) valor = SomenteDigitos(valor);
  if (valorDigitado.trimmed().isEmpty()) return std::nullopt;
  CondicaoPesquisa c;
  QString coluna;
  switch (campo) {
    case cpNumeroPedido: c.marcador = "/*FILTRO_PEDIDO*/"; coluna = " AND PEDIDO.NUMERO_PEDIDO "; break;
    case cpCategoria: c.marcador = "/*FILTRO*/"; coluna = " AND SEQUENCIAL_CATEGORIA_PEDIDO"; break;
    case cpRomaneio: c.marcador = "/*FILTRO_ROMANEIO*/"; coluna = " AND ROMANEIO.SEQUENCIAL_ROMANEIO"; break;
    case cpCliente: c.marcador = "/*FILTRO*/"; coluna = " AND CODIGO_CLIENTE"; break;
    case cpCnpjCpf: c.marcador = "/*FILTRO*/"; coluna = " AND CGC_CLIENTE "; break;
    case cpEquipeVenda: c.marcador = "/*FILTRO*/"; coluna = " AND CODIGO_EQUIPE_VENDA"; break;
    case cpRegiaoVenda: c.marcador = "/*FILTRO*/"; coluna = " AND SEQUENCIAL_REGIAO_VENDA"; break;
    default: return std::nullopt;
  }
  QString op;
  switch (operador) {
    // The wildcards are joined to the parameter inside the SQL, so the bound value stays as typed
    // for every operator.
    case opContendo: op = " LIKE '%' || :PESQUISA || '%'"; break;
    case opIniciado: op = " LIKE :PESQUISA || '%'"; break;
    case opFinalizado: op = " LIKE '%' || :PESQUISA"; break;
    case opIgual: op = " = :PESQUISA"; break;
    case opMenor: op = " < :PESQUISA"; break;
    case opMenorIgual: op = " <= :PESQUISA"; break;
    case opMaior: op = " > :PESQUISA"; break;
    case opMaiorIgual: op = " >= :PESQUISA"; break;
    case opDiferente: op = " <> :PESQUISA"; break;
    default: return std::nullopt;
  }
  // Text fields compare as text; the others take the value as a number, so a
  // value that is no number makes the server refuse the query.
  const bool texto = campo == cpNumeroPedido || campo == cpCnpjCpf;
  // Relies on the enum order: the three LIKE operators must rank below opIgual and the comparisons
  // from it upwards. Customer with opMaior becomes " AND CODIGO_CLIENTE > TO_NUMBER(:PESQUISA)";
  // without the conversion the bound text would be left to the server's implicit conversion. LIKE
  // keeps the text form.
  if (!texto && operador >= opIgual) op.replace(":PESQUISA", "TO_NUMBER(:PESQUISA)");
  c.texto = coluna + op;
  c.valor = valor;
  return c;
}

// Gives the first and last day of the chosen period, both included; the period condition itself
// adds the day after the last. The cases follow the item order of the period combo, so the two
// must change together.
std::pair<QDate, QDate> PeriodoPesquisa(int periodo, const QDate& hoje, const QDate& data, const QDate& dataFinal) {
  // Qt counts Monday as 1 and Sunday as 7: on a Wednesday this goes back 2 days, on a Sunday 6, on
  // a Monday none.
  const QDate segunda = hoje.addDays(1 - hoje.dayOfWeek());
  const QDate primeiroMes(hoje.year(), hoje.month(), 1);
  switch (periodo) {
    case 0: return {hoje, hoje};
    case 1: return {hoje.addDays(-1), hoje.addDays(-1)};
    case 2: return {segunda, hoje};
    // The whole previous week, Monday to Sunday, whatever today's weekday is.
    case 3: return {segunda.addDays(-7), segunda.addDays(-1)};
    case 4: return {primeiroMes, hoje};
    // The day before the first of this month is the last of the previous one, so month lengths and
    // leap years need no table. In January both dates fall in the year before.
    case 5: return {primeiroMes.addMonths(-1), primeiroMes.addDays(-1)};
    // Index 6 is the custom period, for which ControlesDaLista shows the two date boxes. An index
    // outside the list, such as -1 for no selection, also takes the dates as given.
    default: return {data, dataFinal};
  }
}

// No box ticked and all ticked both mean no status filter. The 8 is the number of boxes in
// caixasSituacao and must follow it when a status is added. The texts become SQL literals compared
// with SITUACAO_PED, and the search passes the captions of the boxes, so changing a caption
// changes what is found. Ticks A and B give " AND (SITUACAO_PED IN ( 'A', 'B' ) ) ".
QString CondicaoSituacoes(const QStringList& marcadas) {
  if (marcadas.isEmpty() || marcadas.size() >= 8) return QString();
  QStringList aspas;
  for (const QString& s : marcadas) aspas << "'" + s + "'";
  return " AND (SITUACAO_PED IN ( " + aspas.join(", ") + " ) ) ";
}

// Decides from the snapshot alone, touching no widget or query, so the rules can be run without
// the form. estadoLista builds the snapshot and the callers apply the part of the result they
// need. Without a current row, cancelling and changing are off, while gerarRomaneio keeps its
// default.
ControlesLista ControlesDaLista(const EstadoLista& e) {
  ControlesLista c;
  c.cancela = e.comLinha && !e.cancelado && e.direitoCancelar;
  // An order of a contract is changed from its contract; one refused stays refused while it is current.
  c.altera = e.comLinha && !e.comContrato && !e.alteracaoRecusada;
  // Orders on a manifest already sent to the warehouse stay where they are.
  if (e.comLinha) c.gerarRomaneio = !e.romaneioExpedido && !e.cancelado;
  // A key names one order: no period or status applies.
  c.filtrosPeriodo = !e.pesquisaPorChave;
  c.pesqCliente = e.campoPesquisa == cpCliente;
  c.pesqEquipeVendas = e.campoPesquisa == cpEquipeVenda;
  c.pesqRegiaoVenda = e.campoPesquisa == cpRegiaoVenda;
  c.datasPersonalizadas = e.periodo == 6;
  c.aguardandoLiberacao = e.liberaPreco;
  return c;
}

// Zero selects the issue date, any other value the invoicing date. Either text needs both DATA and
// DATA_FINAL bound.
const char* FiltroPeriodo(int tipoData) { return tipoData == 0 ? kFiltroDataEmissao : kFiltroDataFaturamento; }

// The static string is built on the first call and lives until the program ends, which keeps the
// returned pointer valid. Returning c_str() of a temporary would leave it dangling.
const char* SqlListaPedidos() {
  static const std::string texto = sql::MontaListaPedidos().toStdString();
  return texto.c_str();
}

// ------------------------------------------------------------------ search

QList<QCheckBox*> TF_DigitacaoPedido::caixasSituacao() const {
  const Componentes& c = *ui_;
  // the order in which the search collects them
  return {c.cbIncompletos, c.cbPendentes, c.cbExpedidos, c.cbEmExpedicao, c.cbAprovados, c.cbCancelados,
          c.cbFaturados,   c.cbReprovados};
}

// True only when a key field is chosen and something is typed, whatever the operator. Choosing
// order number with an empty box still leaves the period and status filters in force.
bool TF_DigitacaoPedido::pesquisaPorChave() const {
  const int campo = ui_->ComboCampo->currentIndex();
  return (campo == cpNumeroPedido || campo == cpRomaneio) && !ui_->Word_Search->text().trimmed().isEmpty();
}

// Shows a single order in the list, as called from a manifest. It builds the query by itself and
// does not go through B_LocalizaClick, so the field, period and status chosen on screen play no
// part.
void TF_DigitacaoPedido::ConsultaPedidoRomaneio(double codigoEmpresa, double sequencialPedido, double regiaoVenda,
                                                const db::DateTime& dataEmissao) {
  // B_LocalizaClick reads this too: while it stays "CO", later searches on the form also bind
  // CONSULTA as 1.
  origem = QStringLiteral("CO");
  // The list holds the order of the manifest's company: its company row (shown by the editor)
  // and parameters are that company's, not the session's.
  if (codigoEmpresa != empresaSelecionada() && ui_->ComboEmpresa->findData(codigoEmpresa) >= 0) {
    // The company is selected before the parameters are reopened, and the filter text is read from
    // them last. A company without a parameter row leaves that text empty instead of keeping the
    // previous company's.
    selecionaEmpresa(codigoEmpresa);
    abreParametros();
    vFiltro_digitacao_pedido =
        Q_Parametros.isEmpty() ? QString()
                               : QString::fromStdString(Q_Parametros.fieldByName("FILTRO_DIGITACAO_PEDIDO").asString());
  }
  MainTable.close();
  // Starts from the original text because an earlier search has already replaced markers in the
  // current one.
  MainTable.sql().setText(MainTableOriginal.toStdString());
  // This is an equality on the full value, time of day included, so the caller has to pass the
  // order's exact issue date and time, not just its day.
  substituiMarcador(MainTable, "/*FILTRO_DATA*/", " AND PEDIDO.DATA_EMISSAO = :DATA ");
  substituiMarcador(MainTable, "/*FILTRO_PEDIDO*/", " AND PEDIDO.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO ");
  lista::declaraParametrosLista(MainTable);
  MainTable.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(sequencialPedido);
  // Takes the company from the argument, not from the combo, so the order is found even when the
  // combo does not offer that company.
  MainTable.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
  MainTable.paramByName("REGIAO_VENDA").setAsFloat(regiaoVenda);
  MainTable.paramByName("DATA").setAsDateTime(dataEmissao);
  MainTable.paramByName("DATA_FINAL").setAsDateTime(dataEmissao);
  MainTable.paramByName("CODIGO_EQUIPE_VENDA").setAsFloat(0);
  MainTable.paramByName("SOMENTE_AGUARDANDO_LIBERACAO").setAsFloat(0);
  MainTable.paramByName("CONSULTA").setAsFloat(1);
  MainTable.open();
}

// Rebuilds the list query from the original text for every search, in a fixed order: conditions
// into the text, parameter types, values, open. A value bound before the text is complete could
// refer to a parameter that is not there yet.
void TF_DigitacaoPedido::B_LocalizaClick() {
  const Componentes& c = *ui_;
  forms::TF_EntryGrid5::B_LocalizaClick();
  MainTable.close();
  MainTable.sql().setText(MainTableOriginal.toStdString());

  const int campo = c.ComboCampo->currentIndex();
  const std::optional<CondicaoPesquisa> cond =
      MontaCondicaoPesquisa(campo, c.ComboOperador->currentIndex(), c.Word_Search->text());
  // Without a condition the marker simply stays in the text, where it is an SQL comment and has no
  // effect.
  if (cond) substituiMarcador(MainTable, cond->marcador, cond->texto);

  // Read once and used for the text and for the values alike: the period condition and its two
  // dates must be both present or both left out.
  const bool porChave = pesquisaPorChave();
  if (!porChave)
    substituiMarcador(MainTable, "/*FILTRO_DATA*/",
                      FiltroPeriodo(c.ComboTipoData->currentIndex()));
  if (!porChave) {
    QStringList marcadas;
    for (QCheckBox* cb : caixasSituacao())
      if (cb->isChecked()) marcadas << cb->text();
    const QString s = CondicaoSituacoes(marcadas);
    if (!s.isEmpty()) substituiMarcador(MainTable, "/*FILTRO_SITUACAO*/", s);
  }
  lista::declaraParametrosLista(MainTable);
  if (cond) MainTable.paramByName("PESQUISA").setAsString(cond->valor.toStdString());
  if (!porChave) {
    // Today comes from the database server, so a wrong clock on the workstation does not shift
    // "today" or "this week".
    const QDate hoje = paraQDate(common::RetornaDataHoraServidor());
    const auto [ini, fim] = PeriodoPesquisa(c.ComboPeriodo->currentIndex(), hoje, dataInicial(), dataFinal());
    MainTable.paramByName("DATA").setAsDateTime(deQDate(ini));
    MainTable.paramByName("DATA_FINAL").setAsDateTime(deQDate(fim));
  }
  const QCheckBox* aguardando = c.cb_somente_aguardando_liberacao;
  // habilitaFiltrosPeriodo disables this box during a search by key without clearing its tick, so
  // a tick counts only while the box is enabled.
  MainTable.paramByName("SOMENTE_AGUARDANDO_LIBERACAO")
      .setAsFloat(aguardando->isEnabled() && aguardando->isChecked() ? 1 : 0);
  BuscaPermissaoUsuario();
  MainTable.paramByName("CONSULTA").setAsFloat(origem == "CO" ? 1 : 0);
  MainTable.paramByName("REGIAO_VENDA").setAsFloat(0);
  MainTable.paramByName("CODIGO_EQUIPE_VENDA").setAsFloat(0);
  MainTable.paramByName("CODIGO_EMPRESA").setAsFloat(empresaSelecionada());
  MainTable.open();
  MainTable.first();
  atualizaBotaoCancela();
}

void TF_DigitacaoPedido::atualizaBotaoCancela() { ui_->B_Cancela->setEnabled(ControlesDaLista(estadoLista()).cancela); }

// Collects what ControlesDaLista needs and can be called with the list closed or empty: the row
// fields are read only when there is a current row and otherwise keep their defaults.
EstadoLista TF_DigitacaoPedido::estadoLista() {
  const auto texto = [&](const char* coluna) {
    const db::Field* f = MainTable.findField(coluna);
    return f ? QString::fromStdString(f->asString()) : QString();
  };
  // A right counts only when its query is open, has a row, has the column and holds exactly 1;
  // anything else denies it.
  const auto direito = [](const db::Query& q, const char* coluna) {
    return q.active() && !q.isEmpty() && q.findField(coluna) && q.findField(coluna)->asFloat() == 1;
  };
  EstadoLista e;
  e.comLinha = MainTable.active() && !MainTable.isEmpty();
  if (e.comLinha) {
    // Any one of the three columns is enough to treat the order as cancelled.
    e.cancelado = texto("SITUACAO") == "C" || texto("SITUACAO_PEDIDO") == "CA" || texto("CONDICAO_PEDIDO") == "CANCELADO";
    e.romaneioExpedido = !MainTable.fieldByName("SEQUENCIAL_ROMANEIO").isNull() &&
                         MainTable.fieldByName("ROM_EXPEDIDO").asFloat() != 0;
    e.comContrato = !texto("ID_CONTRATO").trimmed().isEmpty();
    e.alteracaoRecusada = !alteraRecusada_.isNull();
  }
  e.direitoCancelar = direito(Q_VerificaPermissao, "CANCELAR_PEDIDO");
  e.liberaPreco = direito(Q_Funcionario, "PERMITE_LIBERAR_PRECO_VENDA");
  e.pesquisaPorChave = pesquisaPorChave();
  e.campoPesquisa = ui_->ComboCampo->currentIndex();
  e.periodo = ui_->ComboPeriodo->currentIndex();
  return e;
}

// Runs on every opening of the list, so formats and the selection handler are set again for each
// new search. The item detail is loaded afterwards, from the rows just opened.
void TF_DigitacaoPedido::MainTableAfterOpen(db::Dataset& d) {
  Ativa_Desativa_Botoes();
  if (db::Field* f = d.findField("DESCONTO_PROMOCIONAL")) f->setDisplayFormat(",0.000000");
  for (const char* n : {"DESCONTO_ESPECIAL", "DESCONTO_DUPLICATA", "VALOR_FRETE"})
    if (db::Field* f = d.findField(n)) f->setDisplayFormat(",0.00");
  // Ticking the selection column posts the row only to mark it: no rule runs for that post.
  if (db::Field* f = d.findField("SELECIONA")) f->onChange = [this](db::Field&) { vSelecao = true; };
  carregaItensPedidos();
  view_PedidoFocusedRecordChanged();
}

// Loads the items of all listed orders with one query: the order keys go into the work table under
// key 2 and the item query selects through it. The print parameters form works with the same key,
// so its contents last only until the next one to fill it.
void TF_DigitacaoPedido::carregaItensPedidos() {
  if (MainTable.isEmpty()) {
    Q_ItemPedido.close();
    return;
  }
  // Old keys must go first, or items of orders from the previous search would come along.
  common::LimpaClausulaIn(2);
  std::vector<double> chaves;
  const db::Field& chave = MainTable.fieldByName("SEQUENCIAL_PEDIDO");
  chaves.reserve(MainTable.recordCount());
  // asFloatAt reads each row by its index, so the list is not moved row by row while the keys are
  // gathered.
  for (int r = 0; r < MainTable.recordCount(); ++r) chaves.push_back(chave.asFloatAt(r));
  common::InsereClausulaInNumeros(2, chaves);
  MainTable.first();
  Q_ItemPedido.close();
  // The filter marker was replaced on the previous load, so the text is set afresh each time.
  Q_ItemPedido.sql().setText(SqlItemPedido.toStdString());
  substituiMarcador(Q_ItemPedido, "/*FILTRO*/",
                    " AND IT.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM VARNO.CLAUSULA_IN WHERE CHAVE = 2) ");
  Q_ItemPedido.open();
}

// ------------------------------------------------------------------ filters and search panels

void TF_DigitacaoPedido::ComboEmpresaCloseUp() {
  if (Q_Empresa.active()) Q_Empresa.locate("CODIGO_EMPRESA", db::Value(empresaSelecionada()));
  B_LocalizaClick();
  abreParametros();
}

// Called on each change of the search text or field: with order number chosen, typing the first
// character disables the period and status filters and emptying the box enables them again.
void TF_DigitacaoPedido::habilitaFiltrosPeriodo() {
  const Componentes& c = *ui_;
  const bool on = ControlesDaLista(estadoLista()).filtrosPeriodo;
  for (QWidget* w : std::initializer_list<QWidget*>{c.lbPeriodo, c.ComboTipoData, c.ComboPeriodo, c.Data, c.lb1,
                                                    c.DataFinal, c.cb_somente_aguardando_liberacao, c.gbSituacoes,
                                                    c.cbSituacoes})
    w->setEnabled(on);
  for (QCheckBox* cb : caixasSituacao()) cb->setEnabled(on);
}

void TF_DigitacaoPedido::ComboCampoCloseUp() {
  const Componentes& c = *ui_;
  // Cleared before the state is taken, because pesquisaPorChave reads this box: text left over
  // from the previous field would switch the filters off for the new one.
  c.Word_Search->clear();
  c.lbCliente->clear();
  c.lbEquipeVendas->clear();
  c.lbRegiaoVenda->clear();
  const ControlesLista estado = ControlesDaLista(estadoLista());
  c.pnPesqCliente->setVisible(estado.pesqCliente);
  c.pnPesqEquipeVendas->setVisible(estado.pesqEquipeVendas);
  c.pnPesqRegiaoVenda->setVisible(estado.pesqRegiaoVenda);
  habilitaFiltrosPeriodo();
  c.ComboOperador->setCurrentIndex(opIgual);
  c.Word_Search->setFocus();
}

void TF_DigitacaoPedido::ComboPeriodoCloseUp() {
  const bool personalizado = ControlesDaLista(estadoLista()).datasPersonalizadas;
  ui_->pnData->setVisible(personalizado);
  if (personalizado) ui_->Data->setFocus();
}

void TF_DigitacaoPedido::Word_SearchChange() { habilitaFiltrosPeriodo(); }

void TF_DigitacaoPedido::Word_SearchEnter() {
  const int campo = ui_->ComboCampo->currentIndex();
  if (campo == cpEquipeVenda || campo == cpRegiaoVenda) BuscaPermissaoUsuario();
}

// Shows the name behind the typed code next to the box; it changes neither the text nor the list.
// Fields other than customer, team and region have no name to show. pesquisaValor calls it too,
// after a choice in the dialog.
void TF_DigitacaoPedido::Word_SearchExit() {
  const Componentes& c = *ui_;
  const int campo = c.ComboCampo->currentIndex();
  const QString valor = c.Word_Search->text().trimmed();
  auto texto = [](const db::Value& v) { return QString::fromStdString(v.asString()); };
  if (campo == cpCliente) {
    if (valor.isEmpty()) {
      c.lbCliente->clear();
      return;
    }
    bool ok = false;
    // Text that is no number clears the label without asking the database.
    const double codigo = valor.toDouble(&ok);
    if (!ok) {
      c.lbCliente->clear();
      return;
    }
    c.lbCliente->setText(texto(common::RetornaValorCampo("VARNO_FIN.CLIENTE",
                                                         tipoNomeRazao_ ? "RAZAO_SOCIAL" : "NOME_FANTAZIA",
                                                         "CODIGO_CLIENTE", "", db::Value(codigo))));
  } else if (campo == cpEquipeVenda) {
    const QString codigo = SomenteDigitos(valor);
    if (codigo.isEmpty()) {
      c.lbEquipeVendas->clear();
      return;
    }
    // Only teams linked to the connected database user are looked up, so another team's code
    // brings no row and no name.
    c.lbEquipeVendas->setText(texto(db::withQuery([&](db::Query& q) {
      q.sql().setText(
          "SELECT /*PRG# 0263*/ E.DESCRICAO FROM VARNO_VEN.EQUIPE_VENDA E, VARNO_VEN.EQUIPE_VENDA_USUARIO U\n"
          " WHERE E.ID_EQUIPE_VENDA = U.ID_EQUIPE_VENDA AND U.USERNAME = USER\n"
          "   AND E.CODIGO_EQUIPE_VENDA = :CODIGO");
      q.paramByName("CODIGO").setAsFloat(codigo.toDouble());
      q.open();
      return q.isEmpty() ? db::Value() : q.fieldByName("DESCRICAO").value();
    })));
  } else if (campo == cpRegiaoVenda) {
    bool ok = false;
    const double codigo = valor.toDouble(&ok);
    if (!ok) {
      c.lbRegiaoVenda->clear();
      return;
    }
    // Users with VISUALIZAR_PEDIDOS set see the name of any region, the others only of their own.
    // The region search button applies the same rule, so dialog and label agree.
    const bool todas = !Q_VerificaPermissao.isEmpty() &&
                       Q_VerificaPermissao.fieldByName("VISUALIZAR_PEDIDOS").asFloat() != 0;
    c.lbRegiaoVenda->setText(texto(db::withQuery([&](db::Query& q) {
      q.sql().setText(todas ? sql::kRegiao : sql::kRegiaoDoUsuario);
      q.paramByName("CODIGO").setAsFloat(codigo);
      q.open();
      return q.isEmpty() ? db::Value() : q.fieldByName("NOME").value();
    })));
  }
}

// Enter and Tab in a filled search box start the search; other keys, other widgets and an empty
// box pass untouched.
void TF_DigitacaoPedido::keyDown(QWidget* target, QKeyEvent* e, bool& handled) {
  const Componentes& c = *ui_;
  if (target != c.Word_Search) return;
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab;
  if (!enter || c.Word_Search->text().trimmed().isEmpty()) return;
  // Tab is left unhandled so that the focus still moves on after the search.
  if (e->key() != Qt::Key_Tab) handled = true;
  B_LocalizaClick();
  // An exact order number that finds a single order opens it for changing at once. The test comes
  // after the search because it looks at the new rows.
  if (!ChamadaTelaDetalhe && c.ComboCampo->currentIndex() == cpNumeroPedido &&
      c.ComboOperador->currentIndex() == opIgual && MainTable.active() && MainTable.recordCount() == 1)
    B_AlteraClick();
}

void TF_DigitacaoPedido::cbSituacoesClick() {
  const bool on = ui_->cbSituacoes->isChecked();
  // setChecked emits no click, so the handler of the single boxes does not run for each of them
  // and cannot reset the main box halfway.
  for (QCheckBox* cb : caixasSituacao()) cb->setChecked(on);
}

void TF_DigitacaoPedido::cbSituacaoClick(QCheckBox* box) {
  if (!box->isChecked()) ui_->cbSituacoes->setChecked(false);  // setChecked runs no click handler
  verificaTodasSituacoes();
}

// Only ever ticks the main box, once no single box is left unticked; cbSituacaoClick does the
// unticking.
void TF_DigitacaoPedido::verificaTodasSituacoes() {
  for (QCheckBox* cb : caixasSituacao())
    if (!cb->isChecked()) return;
  ui_->cbSituacoes->setChecked(true);
}

void TF_DigitacaoPedido::cb_somente_aguardando_liberacaoClick() { B_LocalizaClick(); }

void TF_DigitacaoPedido::cxButton1Click() {
  if (ui::prompts().confirm(QString::fromUtf8("Deseja salvar as personalização de filtros da tela?")))
    common::GravaPreferenciaUsuario(objectName(), ui_->gbSituacoes);
}

// The SQL must return the code as its first column, as the callers' queries do. Uses the shared
// search dialog when there is one, otherwise creates its own, which is destroyed on return.
void TF_DigitacaoPedido::pesquisaValor(const QString& sql) {
  std::unique_ptr<forms::TF_PesquisaGlobal5> propria;
  forms::TF_PesquisaGlobal5* dialogo = forms::F_PesquisaGlobal5;
  if (!dialogo) {
    propria = std::make_unique<forms::TF_PesquisaGlobal5>(this);
    dialogo = propria.get();
  }
  const db::Value v = dialogo->Open(sql, 1, 2, 1, forms::pgWordSearch, QString());
  // A null result leaves the search text and the name label as they were.
  if (v.isNull()) return;
  double numero = 0;
  // Numeric codes go through chaveTexto, other values are taken as their text.
  ui_->Word_Search->setText(v.toFloat(numero) ? lista::chaveTexto(numero) : QString::fromStdString(v.asString()));
  // Setting the text from code does not make the box lose focus, so the name lookup is called
  // directly.
  Word_SearchExit();
}

void TF_DigitacaoPedido::btnPesquisaClienteClick() {
  // The name column follows tipoNomeRazao_, as in Word_SearchExit, so the dialog and the label
  // show the same kind of name.
  pesquisaValor(tipoNomeRazao_
                    ? QString::fromUtf8("SELECT DISTINCT CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Razão Social\"\n"
                                        "  FROM VARNO_FIN.CLIENTE")
                    : QString::fromUtf8("SELECT DISTINCT CODIGO_CLIENTE \"Código\", NOME_FANTAZIA \"Nome Fantasia\"\n"
                                        "  FROM VARNO_FIN.CLIENTE"));
}

void TF_DigitacaoPedido::btnPesqEquipeVendasClick() { pesquisaValor(QString::fromUtf8(sql::kPesquisaEquipes)); }

void TF_DigitacaoPedido::btnPesqRegiaoVendaClick() {
  const bool todas = !Q_VerificaPermissao.isEmpty() &&
                     Q_VerificaPermissao.fieldByName("VISUALIZAR_PEDIDOS").asFloat() != 0;
  pesquisaValor(QString::fromUtf8(todas ? sql::kPesquisaRegioes : sql::kPesquisaRegioesDoUsuario));
}

}  // namespace varno::orders
