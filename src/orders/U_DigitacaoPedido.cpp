#include "orders/U_DigitacaoPedido.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "common/RotinasBanco.h"
#include "common/RotinasTexto.h"
#include "common/ClienteInadimplente.h"
#include "common/U_Login_Confirmacao.h"
#include "forms/FormParts.h"
#include "forms/U_PesquisaGlobal5.h"
#include "lookup/U_SEFAZ.h"
#include "orders/RegrasPedidoGravacao.h"
#include "orders/RegrasPedido_Sql.h"
#include "orders/U_DigitacaoPedido_Sql.h"
#include "platform/db/DbError.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompts.h"

namespace varno::orders {

TF_DigitacaoPedido* F_DigitacaoPedido = nullptr;

namespace {

const QString kTelaIndisponivel = QString::fromUtf8("Tela não disponível nesta versão.");

void telaIndisponivel(TF_DigitacaoPedido&) { ui::prompts().information(kTelaIndisponivel); }

QDate paraQDate(const db::DateTime& d) {
  const auto p = d.decode();
  return QDate(p.year, p.month, p.day);
}
db::DateTime deQDate(const QDate& d) { return db::DateTime::fromDate(d.year(), d.month(), d.day()); }

QString chaveTexto(double v) { return QString::number(static_cast<long long>(std::llround(v))); }







const char* const kDeletePedido =
    "DELETE /*PRG# 0263*/ FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO";



// Parameter types of the list query (a value left unset still binds with its type).
void declaraParametrosLista(db::Query& q) {
  for (const char* n : {"CODIGO_EMPRESA", "SOMENTE_AGUARDANDO_LIBERACAO", "CONSULTA", "REGIAO_VENDA",
                        "CODIGO_EQUIPE_VENDA"})
    if (db::Param* p = q.params().find(n)) p->setDataType(db::FieldType::Float);
  for (const char* n : {"DATA", "DATA_FINAL"})
    if (db::Param* p = q.params().find(n)) p->setDataType(db::FieldType::DateTime);
  if (db::Param* p = q.params().find("TIPO_DATA")) p->setDataType(db::FieldType::Integer);
  if (db::Param* p = q.params().find("PESQUISA")) p->setDataType(db::FieldType::String);
}

void substituiMarcador(db::Query& q, const QString& marcador, const QString& texto) {
  QStringList linhas;
  for (const std::string& l : q.sql().lines()) linhas << QString::fromStdString(l);
  common::SubstituiTextoSQL(linhas, marcador, texto);
  q.sql().setText(linhas.join('\n').toStdString());
}

const char* const kFiltroData =
    " AND  DECODE(:TIPO_DATA, 0, TRUNC(PEDIDO.DATA_EMISSAO), TRUNC(PEDIDO.DATA_FATURAMENTO)) BETWEEN "
    "TRUNC(:DATA) AND TRUNC(:DATA_FINAL)";

// Runs the handler of a focus change of one control.
class FocoWatcher : public QObject {
 public:
  FocoWatcher(QObject* parent, std::function<void()> entra) : QObject(parent), entra_(std::move(entra)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) ui::guard([&] { entra_(); });
    return false;
  }

 private:
  std::function<void()> entra_;
};

}  // namespace

// ------------------------------------------------------------------ pure pieces

QString SomenteDigitos(const QString& texto) {
  QString r;
  for (QChar c : texto)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
  return r;
}

std::optional<CondicaoPesquisa> MontaCondicaoPesquisa(int campo, int operador, const QString& valorDigitado) {
  QString valor = valorDigitado.trimmed();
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
  if (!texto && operador >= opIgual) op.replace(":PESQUISA", "TO_NUMBER(:PESQUISA)");
  c.texto = coluna + op;
  c.valor = valor;
  return c;
}

std::pair<QDate, QDate> PeriodoPesquisa(int periodo, const QDate& hoje, const QDate& data, const QDate& dataFinal) {
  const QDate segunda = hoje.addDays(1 - hoje.dayOfWeek());
  const QDate primeiroMes(hoje.year(), hoje.month(), 1);
  switch (periodo) {
    case 0: return {hoje, hoje};
    case 1: return {hoje.addDays(-1), hoje.addDays(-1)};
    case 2: return {segunda, hoje};
    case 3: return {segunda.addDays(-7), segunda.addDays(-1)};
    case 4: return {primeiroMes, hoje};
    case 5: return {primeiroMes.addMonths(-1), primeiroMes.addDays(-1)};
    default: return {data, dataFinal};
  }
}

QString CondicaoSituacoes(const QStringList& marcadas) {
  if (marcadas.isEmpty() || marcadas.size() >= 8) return QString();
  QStringList aspas;
  for (const QString& s : marcadas) aspas << "'" + s + "'";
  return " AND (SITUACAO_PED IN ( " + aspas.join(", ") + " ) ) ";
}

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

const char* SqlListaPedidos() {
  static const std::string texto = sql::MontaListaPedidos().toStdString();
  return texto.c_str();
}

// ------------------------------------------------------------------ the form

std::function<void(TF_DigitacaoPedido&)> TF_DigitacaoPedido::AbreAlteracaoPedido = telaIndisponivel;
std::function<void(TF_DigitacaoPedido&)> TF_DigitacaoPedido::AbreNovoPedido = telaIndisponivel;
std::function<void(TF_DigitacaoPedido&)> TF_DigitacaoPedido::AbreCancelamentoPedido = telaIndisponivel;
std::function<void(TF_DigitacaoPedido&)> TF_DigitacaoPedido::AbreGerarRomaneio = telaIndisponivel;
std::function<void(TF_DigitacaoPedido&)> TF_DigitacaoPedido::AbreMoverPedido = telaIndisponivel;
std::function<void(TF_DigitacaoPedido&)> TF_DigitacaoPedido::AbreConsultaSaldo = telaIndisponivel;
std::function<void(TF_DigitacaoPedido&)> TF_DigitacaoPedido::AbreImpressaoPedidos = [](TF_DigitacaoPedido& f) {
  f.TF_EntryGrid5::B_PrintClick();
};
std::function<void()> TF_DigitacaoPedido::ZeraIndicePedido = [] {};

TF_DigitacaoPedido::TF_DigitacaoPedido(QWidget* parent)
    : forms::TF_EntryGrid5(parent),
      Q_Empresa("Data_Base"),
      DsQ_Empresa(&Q_Empresa, this),
      Q_Parametros("Data_Base"),
      Q_VerificaPermissao("Data_Base"),
      Q_Funcionario("Data_Base"),
      Q_ItemPedido("Data_Base"),
      DS_ItemPedido(&Q_ItemPedido, this),
      Q_Observacoes("Data_Base"),
      DS_Observacoes(&Q_Observacoes, this) {
  setObjectName(QStringLiteral("F_DigitacaoPedido"));
  setWindowTitle(QString::fromUtf8("Digitação Pedido Venda"));

  // ---- datasets ----
  MainTable.sql().setText(SqlListaPedidos());
  declaraParametrosLista(MainTable);
  MainTable.afterOpen = [this](db::Dataset& d) { MainTableAfterOpen(d); };
  MainTable.beforeEdit = [this](db::Dataset&) { vSelecao = false; };
  MainTable.afterInsert = [this](db::Dataset& d) { MainTableAfterInsert(d); };
  MainTable.beforeDelete = [this](db::Dataset& d) { MainTableBeforeDelete(d); };
  MainTable.afterCancel = [this](db::Dataset& d) { MainTableAfterCancel(d); };
  MainTable.beforePost = [this](db::Dataset& d) { MainTableBeforePost(d); };
  MainTable.afterPost = [this](db::Dataset& d) { MainTableAfterPost(d); };
  MainTable.setKeyFields("SEQUENCIAL_PEDIDO");
  UPD_MainTable.insertSql().setText(sql::kInserePedido);
  UPD_MainTable.modifySql().setText(sql::kAlteraPedido);
  UPD_MainTable.deleteSql().setText(kDeletePedido);
  // A header saved over another user's change is refused instead of undoing it.
  UPD_MainTable.setCheckConflicts(true);

  Q_Observacoes.setName("Q_Observacoes");
  Q_Observacoes.sql().setText(sql::kObservacoes);
  Q_Observacoes.paramByName("SEQUENCIAL_PEDIDO").setDataType(db::FieldType::Float);
  Q_Observacoes.setCachedUpdates(true);
  Q_Observacoes.setUpdateObject(&UPD_Observacoes);
  UPD_Observacoes.modifySql().setText(sql::kAlteraObservacoes);
  Q_Observacoes.afterPost = [this](db::Dataset& d) { Q_ObservacoesAfterPost(d); };

  Q_Empresa.setName("Q_Empresa");
  Q_Empresa.sql().setText(
      sql::kEmpresas);
  Q_Empresa.afterOpen = [this](db::Dataset& d) { Q_EmpresaAfterOpen(d); };
  Q_Empresa.afterScroll = [this](db::Dataset& d) { Q_EmpresaAfterScroll(d); };

  Q_Parametros.setName("Q_Parametros");
  Q_Parametros.sql().setText(
      sql::kParametros);
  Q_Parametros.paramByName("CODIGO_EMPRESA").setDataType(db::FieldType::Float);

  Q_VerificaPermissao.setName("Q_VerificaPermissao");
  Q_VerificaPermissao.sql().setText(
      sql::kPermissoesUsuario);
  Q_Funcionario.setName("Q_Funcionario");
  Q_Funcionario.sql().setText(
      "SELECT /*PRG# 0263*/ NVL(PERMITE_LIBERAR_PRECO_VENDA, 0) PERMITE_LIBERAR_PRECO_VENDA\n"
      "  FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = USER");

  Q_ItemPedido.setName("Q_ItemPedido");
  Q_ItemPedido.sql().setText(sql::kItensPedidos);
  Q_ItemPedido.setReadOnly(true);
  Q_ItemPedido.beforeOpen = [this](db::Dataset& d) { Q_ItemPedidoBeforeOpen(d); };

  // ---- controls ----
  auto* painel = new QFrame(this);
  painel->setObjectName("pnFiltros");
  auto* grade = new QVBoxLayout(painel);
  auto* linha1 = new QHBoxLayout;
  auto* linha2 = new QHBoxLayout;
  auto* linha3 = new QHBoxLayout;
  grade->addLayout(linha1);
  grade->addLayout(linha2);
  grade->addLayout(linha3);
  auto nomeia = [](QWidget* w, const char* nome) {
    w->setObjectName(QString::fromLatin1(nome));
    return w;
  };
  auto* lbEmpresa = new QLabel(QStringLiteral("Emp&resa"), painel);
  ComboEmpresa = new QComboBox(painel);
  nomeia(ComboEmpresa, "ComboEmpresa");
  lbEmpresa->setBuddy(ComboEmpresa);
  ComboTipoData = new QComboBox(painel);
  nomeia(ComboTipoData, "ComboTipoData");
  ComboTipoData->addItems({"Emitidos", "Faturados"});
  lbPeriodo = new QLabel(QString::fromUtf8("Perío&do"), painel);
  nomeia(lbPeriodo, "lbPeriodo");
  ComboPeriodo = new QComboBox(painel);
  nomeia(ComboPeriodo, "ComboPeriodo");
  ComboPeriodo->addItems({"Hoje", "Ontem", "Esta Semana", "Semana Passada", QString::fromUtf8("Este Mês"),
                          QString::fromUtf8("Mês Passado"), "Periodo Personalizado"});
  lbPeriodo->setBuddy(ComboPeriodo);
  pnData = new QFrame(painel);
  nomeia(pnData, "pnData");
  auto* ld = new QHBoxLayout(pnData);
  ld->setContentsMargins(0, 0, 0, 0);
  Data = new QDateEdit(pnData);
  nomeia(Data, "Data");
  Data->setDisplayFormat("dd/MM/yyyy");
  Data->setCalendarPopup(true);
  lb1 = new QLabel(QStringLiteral("a"), pnData);
  nomeia(lb1, "lb1");
  DataFinal = new QDateEdit(pnData);
  nomeia(DataFinal, "DataFinal");
  DataFinal->setDisplayFormat("dd/MM/yyyy");
  DataFinal->setCalendarPopup(true);
  ld->addWidget(Data);
  ld->addWidget(lb1);
  ld->addWidget(DataFinal);
  pnData->setVisible(false);
  linha1->addWidget(lbEmpresa);
  linha1->addWidget(ComboEmpresa, 2);
  linha1->addWidget(ComboTipoData);
  linha1->addWidget(lbPeriodo);
  linha1->addWidget(ComboPeriodo);
  linha1->addWidget(pnData);

  ComboCampo = new QComboBox(painel);
  nomeia(ComboCampo, "ComboCampo");
  ComboCampo->addItems({QString::fromUtf8("Número Pedido"), "Categoria", "Romaneio", "Cliente", "CNPJ/CPF Cliente",
                        "Equipe de Venda", QString::fromUtf8("Região de Venda")});
  ComboOperador = new QComboBox(painel);
  nomeia(ComboOperador, "ComboOperador");
  ComboOperador->addItems({"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"});
  ComboOperador->setCurrentIndex(opIgual);
  auto* lbPesquisa = new QLabel(QStringLiteral("&Pesquisa"), painel);
  Word_Search = new QLineEdit(painel);
  nomeia(Word_Search, "Word_Search");
  lbPesquisa->setBuddy(Word_Search);
  auto painelPesquisa = [&](QFrame*& pn, const char* nomePn, QPushButton*& bt, const char* nomeBt,
                            const QString& dica, QLabel*& lb, const char* nomeLb) {
    pn = new QFrame(painel);
    nomeia(pn, nomePn);
    auto* l = new QHBoxLayout(pn);
    l->setContentsMargins(0, 0, 0, 0);
    bt = new QPushButton(QStringLiteral("..."), pn);
    nomeia(bt, nomeBt);
    bt->setToolTip(dica);
    lb = new QLabel(pn);
    nomeia(lb, nomeLb);
    l->addWidget(bt);
    l->addWidget(lb, 1);
    pn->setVisible(false);
  };
  painelPesquisa(pnPesqCliente, "pnPesqCliente", btnPesquisaCliente, "btnPesquisaCliente", "Pesquisar Cliente",
                 lbCliente, "lbCliente");
  painelPesquisa(pnPesqEquipeVendas, "pnPesqEquipeVendas", btnPesqEquipeVendas, "btnPesqEquipeVendas",
                 "Pesquisar Equipe de Vendas", lbEquipeVendas, "lbEquipeVendas");
  painelPesquisa(pnPesqRegiaoVenda, "pnPesqRegiaoVenda", btnPesqRegiaoVenda, "btnPesqRegiaoVenda",
                 QString::fromUtf8("Pesquisar Região de Vendas"), lbRegiaoVenda, "lbRegiaoVenda");
  lblEqpVenda = new QLabel(painel);
  nomeia(lblEqpVenda, "lblEqpVenda");
  lblEqpVenda->setVisible(false);
  linha2->addWidget(ComboCampo);
  linha2->addWidget(ComboOperador);
  linha2->addWidget(lbPesquisa);
  linha2->addWidget(Word_Search, 1);
  linha2->addWidget(pnPesqCliente, 1);
  linha2->addWidget(pnPesqEquipeVendas, 1);
  linha2->addWidget(pnPesqRegiaoVenda, 1);

  gbSituacoes = new QGroupBox(painel);
  nomeia(gbSituacoes, "gbSituacoes");
  auto* ls = new QHBoxLayout(gbSituacoes);
  auto caixa = [&](QCheckBox*& cb, const char* nome, const QString& texto, const QColor& cor) {
    cb = new QCheckBox(texto, gbSituacoes);
    nomeia(cb, nome);
    cb->setChecked(true);
    if (cor.isValid()) {
      QPalette p = cb->palette();
      p.setColor(QPalette::WindowText, cor);
      cb->setPalette(p);
    }
    ls->addWidget(cb);
  };
  caixa(cbSituacoes, "cbSituacoes", QString::fromUtf8(" &Todas Situações "), QColor());
  caixa(cbIncompletos, "cbIncompletos", "Incompleto", Qt::red);
  caixa(cbPendentes, "cbPendentes", "Pendente", QColor(0x1E, 0x90, 0xFF));
  caixa(cbAprovados, "cbAprovados", "Aprovado", Qt::blue);
  caixa(cbEmExpedicao, "cbEmExpedicao", QString::fromUtf8("Em Expedição"), QColor(0x00, 0xFF, 0x80));
  caixa(cbFaturados, "cbFaturados", "Faturado", Qt::gray);
  caixa(cbCancelados, "cbCancelados", "Cancelado", QColor(0x8C, 0x00, 0x8C));
  caixa(cbReprovados, "cbReprovados", "Reprovado", QColor(0xFF, 0x6F, 0x28));
  caixa(cbExpedidos, "cbExpedidos", "Expedido", QColor(0x00, 0x80, 0x00));
  pnl_aguardando_liberacao_preco = new QFrame(painel);
  nomeia(pnl_aguardando_liberacao_preco, "pnl_aguardando_liberacao_preco");
  auto* la = new QHBoxLayout(pnl_aguardando_liberacao_preco);
  la->setContentsMargins(0, 0, 0, 0);
  cb_somente_aguardando_liberacao = new QCheckBox(
      QString::fromUtf8("Somente Pedidos aguardando li&beração de preço"), pnl_aguardando_liberacao_preco);
  nomeia(cb_somente_aguardando_liberacao, "cb_somente_aguardando_liberacao");
  la->addWidget(cb_somente_aguardando_liberacao);
  pnl_aguardando_liberacao_preco->setVisible(false);
  cxButton1 = new QPushButton(painel);
  nomeia(cxButton1, "cxButton1");
  cxButton1->setVisible(false);
  linha3->addWidget(gbSituacoes, 1);
  linha3->addWidget(pnl_aguardando_liberacao_preco);
  linha3->addWidget(cxButton1);
  formLayout()->addWidget(painel);

  // list actions on the tool bar
  B_Cancela = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                                           QStringLiteral("Cancela o pedido corrente"));
  B_GerarRomaneio = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_Carregamento"),
                                                 QStringLiteral("&Gerar Romaneio"), QStringLiteral("Gerar Romaneio"));
  B_MoverPedido = forms::parts::addSpeedButton(ToolBar1, QStringLiteral("B_MoverPedido"), QStringLiteral("&Mover"),
                                               QStringLiteral("Mover o pedido para outra Empresa"));
  B_Pesquisa_Principal->setText(QStringLiteral("Est&oque"));
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == B_Pesquisa_Principal) a->setVisible(true);

  grd_Pedido = new ui::DataGrid(this);
  nomeia(grd_Pedido, "grd_Pedido");
  grd_Pedido->setStyleSheetName(QStringLiteral("Default2"));
  grd_Pedido->setDataSource(&DS_MainTable);
  cxGridBandTV = grd_Pedido;
  {
    using C = ui::GridColumn;
    auto col = [](const char* f, const QString& t) {
      C c;
      c.fieldName = QString::fromLatin1(f);
      c.title = t;
      c.readOnly = true;
      return c;
    };
    const std::vector<C> cols = {
        col("CODIGO_EMPRESA", "Emp."), col("NUMERO_PEDIDO", QString::fromUtf8("Nº Pedido")),
        col("SITUACAO_PED", QString::fromUtf8("Situação")),
        col("SEQUENCIAL_ROMANEIO", "Romaneio"), col("SEQUENCIAL_CATEGORIA_PEDIDO", "Categoria"),
        col("CODIGO_CLIENTE", "Cliente"), col("NOME_CLIENTE", "Nome"), col("DATA_ENTREGA", "Data Entrega"),
        col("PESO", "Peso Total"), col("VALOR_TOTAL_GRID", "Valor Total"), col("TOTAL_DESCONTOS", "Desconto"),
        col("CODIGO_REPRESENTANTE", "Agente Vendas"), col("NOME_FANTASIA_REPRESENTANTE", "Nome"),
        col("DESCRICAO_TABELA_PRECO", QString::fromUtf8("Tabela de Preço")),
        col("DESCRICAO_CONDICAO_PAGAMENTO", QString::fromUtf8("Condição Pagamento")),
        col("DESCRICAO_ESPECIE_COBRANCA", QString::fromUtf8("Espécie Cobrança")),
        col("REGIAO_VENDA", QString::fromUtf8("Região de Venda")), col("CGC_CLIENTE", "CNPJ/CPF"),
        col("TIPO_PESSOA", "Tipo Pessoa"), col("CEP", "CEP"), col("CIDADE", "Cidade"), col("UF", "UF"),
        col("DATA_FATURAMENTO", "Data"), col("NR_NF", "Nota Fiscal"), col("ESPECIE", QString::fromUtf8("Espécie")),
        col("SERIE", QString::fromUtf8("Série")), col("SITUACAO_NF", QString::fromUtf8("Situação")),
        col("MODELO_NF", "Modelo"), col("USUARIO_CRIACAO", QString::fromUtf8("Usuário")),
        col("DATA_CRIACAO_TRATADA", "Data"), col("USUARIO_ALTERACAO", QString::fromUtf8("Usuário")),
        col("DATA_ALTERACAO", "Data"), col("DATA_CANCELAMENTO", "Data"),
        col("USUARIO_CANCELAMENTO", QString::fromUtf8("Usuário"))};
    for (C c : cols) {
      if (c.fieldName == "PESO") {
        c.footer = C::Footer::Sum;
        c.footerFormat = ",0.000";
      } else if (c.fieldName == "TOTAL_DESCONTOS" || c.fieldName == "VALOR_TOTAL_GRID") {
        c.footer = C::Footer::Sum;
        c.footerFormat = ",0.00";
      } else if (c.fieldName == "NUMERO_PEDIDO") {
        // "12 Pedidos", nothing for an empty list
        c.footer = C::Footer::Count;
        c.footerFormat = QString::fromUtf8(",0\" Pedidos\";;\"\"");
      } else if (c.fieldName == "CODIGO_EMPRESA") {
        c.footer = C::Footer::Count;
        c.footerFormat = QStringLiteral("\"Quantidade->\"");
      }
      grd_Pedido->addColumn(c);
    }
    grd_Pedido->setFooterVisible(true);
    C imprime = col("SELECIONA", "Imprime");
    imprime.readOnly = false;
    imprime.checkBox = true;
    grd_Pedido->addColumn(imprime);
    grd_Pedido->setBands({{"", 0, 3},
                          {"Pedido", 3, 8},
                          {QString::fromUtf8("Condições Comerciais"), 11, 5},
                          {"Cliente", 16, 6},
                          {"Faturamento", 22, 6},
                          {QString::fromUtf8("Criação"), 28, 2},
                          {QString::fromUtf8("Alteração"), 30, 2},
                          {"Cancelamento", 32, 2},
                          {"", 34, 1}});
    grd_Pedido->setFrozenColumns(3);
  }
  grd_Pedido->onRowStyle = [this](int row, ui::CellStyle& st) {
    if (!MainTable.active()) return;
    const std::string s = MainTable.fieldByName("SITUACAO_PED").displayTextAt(row);
    static const std::map<std::string, QColor> cores = {
        {"Incompleto", Qt::red},          {"Pendente", QColor(0x1E, 0x90, 0xFF)},
        {"Aprovado", Qt::blue},           {"Em Expedição", QColor(0x00, 0xFF, 0x80)},
        {"Faturado", Qt::gray},           {"Cancelado", QColor(0x8C, 0x00, 0x8C)},
        {"Reprovado", QColor(0xFF, 0x6F, 0x28)}, {"Expedido", QColor(0x00, 0x80, 0x00)}};
    if (auto it = cores.find(s); it != cores.end()) st.text = it->second;
    if (row % 2 == 1) st.background = QColor(0xF4, 0xF4, 0xF4);
    if (row == MainTable.currentRow()) {
      st.text = Qt::white;
      st.background = QColor(0x0A, 0x24, 0x6A);
    }
  };
  formLayout()->addWidget(grd_Pedido, 1);
  criaDetalheEBotoes();

  // ---- handlers ----
  SetClickHandler(B_Localiza, [this] { B_LocalizaClick(); });
  SetClickHandler(B_Novo, [this] { B_NovoClick(); });
  SetClickHandler(B_Altera, [this] { B_AlteraClick(); });
  SetClickHandler(B_Cancela, [this] { AbreCancelamentoPedido(*this); });
  SetClickHandler(B_GerarRomaneio, [this] { B_CarregamentoClick(); });
  SetClickHandler(B_MoverPedido, [this] { AbreMoverPedido(*this); });
  SetClickHandler(B_Pesquisa_Principal, [this] { AbreConsultaSaldo(*this); });
  SetClickHandler(B_Print, [this] { AbreImpressaoPedidos(*this); });
  SetClickHandler(cbSituacoes, [this] { cbSituacoesClick(); });
  for (QCheckBox* cb : caixasSituacao()) SetClickHandler(cb, [this, cb] { cbSituacaoClick(cb); });
  SetClickHandler(cb_somente_aguardando_liberacao, [this] { cb_somente_aguardando_liberacaoClick(); });
  SetClickHandler(cxButton1, [this] { cxButton1Click(); });
  SetClickHandler(btnPesquisaCliente, [this] { btnPesquisaClienteClick(); });
  SetClickHandler(btnPesqEquipeVendas, [this] { btnPesqEquipeVendasClick(); });
  SetClickHandler(btnPesqRegiaoVenda, [this] { btnPesqRegiaoVendaClick(); });
  ui::connectGuarded(ComboEmpresa, &QComboBox::activated, this, [this](int) { ComboEmpresaCloseUp(); });
  ui::connectGuarded(ComboCampo, &QComboBox::activated, this, [this](int) { ComboCampoCloseUp(); });
  ui::connectGuarded(ComboPeriodo, &QComboBox::activated, this, [this](int) { ComboPeriodoCloseUp(); });
  ui::connectGuarded(Word_Search, &QLineEdit::textEdited, this, [this](const QString&) { Word_SearchChange(); });
  ui::connectGuarded(Word_Search, &QLineEdit::editingFinished, this, [this] { Word_SearchExit(); });
  Word_Search->installEventFilter(new FocoWatcher(Word_Search, [this] { Word_SearchEnter(); }));
  connect(Word_Search, &QLineEdit::textChanged, this, [this](const QString& t) {
    const QString up = t.toUpper();
    if (up != t) {
      const int pos = Word_Search->cursorPosition();
      Word_Search->setText(up);
      Word_Search->setCursorPosition(pos);
    }
  });
  onKeyDown = [this](QWidget* t, QKeyEvent* e, bool& h) { keyDown(t, e, h); };
  onShow = [this] { FormShow(); };

  // ---- creation ----
  SqlItemPedido = QString::fromUtf8(sql::kItensPedidos);
  sefaz_ = new lookup::TF_SEFAZ(this);
  sefaz_->hide();
  lookup::F_SEFAZ = sefaz_;
  Q_Empresa.close();
  Q_Empresa.open();
  selecionaEmpresa(common::RetornaEmpresa().asFloat());
  MainTableOriginal = QString::fromStdString(MainTable.sql().text());
  validarGravacaoPedido = true;
  BuscaPermissaoUsuario();
  B_Cancela->setEnabled(!Q_VerificaPermissao.isEmpty() &&
                        Q_VerificaPermissao.fieldByName("CANCELAR_PEDIDO").asFloat() == 1);
  abreParametros();
  vFiltro_digitacao_pedido =
      Q_Parametros.isEmpty() ? QString()
                             : QString::fromStdString(Q_Parametros.fieldByName("FILTRO_DIGITACAO_PEDIDO").asString());
  vGerarRomaneioPedido = static_cast<int>(common::RetornaConfiguracao("GERAR_ROMANEIO_PEDIDO").asInteger());
  for (QAction* a : ToolBar1->actions())
    if (ToolBar1->widgetForAction(a) == B_GerarRomaneio) a->setVisible(vGerarRomaneioPedido != 0);
  const QDate hoje = paraQDate(common::RetornaDataHoraServidor());
  Data->setDate(hoje);
  DataFinal->setDate(hoje);
  MainTable.paramByName("DATA").setAsDateTime(deQDate(hoje));
  MainTable.paramByName("DATA_FINAL").setAsDateTime(deQDate(hoje));
  for (const char* n : {"SOMENTE_AGUARDANDO_LIBERACAO", "CONSULTA", "REGIAO_VENDA", "CODIGO_EQUIPE_VENDA"})
    MainTable.paramByName(n).setAsFloat(0);
  MainTable.paramByName("CODIGO_EMPRESA").setAsFloat(empresaSelecionada());
}

TF_DigitacaoPedido::~TF_DigitacaoPedido() {
  if (lookup::F_SEFAZ == sefaz_) lookup::F_SEFAZ = nullptr;
  delete sefaz_;
  sefaz_ = nullptr;
  if (F_DigitacaoPedido == this) F_DigitacaoPedido = nullptr;
}

QList<QCheckBox*> TF_DigitacaoPedido::caixasSituacao() const {
  // the order in which the search collects them
  return {cbIncompletos, cbPendentes, cbExpedidos, cbEmExpedicao, cbAprovados, cbCancelados, cbFaturados,
          cbReprovados};
}

double TF_DigitacaoPedido::empresaSelecionada() const {
  return ComboEmpresa->currentIndex() < 0 ? 0 : ComboEmpresa->currentData().toDouble();
}

void TF_DigitacaoPedido::selecionaEmpresa(double codigoEmpresa) {
  const int i = ComboEmpresa->findData(codigoEmpresa);
  ComboEmpresa->setCurrentIndex(i);
  if (i >= 0 && Q_Empresa.active()) Q_Empresa.locate("CODIGO_EMPRESA", db::Value(codigoEmpresa));
}

void TF_DigitacaoPedido::abreParametros() {
  Q_Parametros.close();
  Q_Parametros.paramByName("CODIGO_EMPRESA").setAsFloat(empresaSelecionada());
  Q_Parametros.open();
}

void TF_DigitacaoPedido::BuscaPermissaoUsuario() {
  Q_VerificaPermissao.close();
  Q_VerificaPermissao.paramByName("USUARIO").setAsString(common::RetornaUsuario());
  Q_VerificaPermissao.open();
}

void TF_DigitacaoPedido::Q_EmpresaAfterOpen(db::Dataset& d) {
  ComboEmpresa->clear();
  d.disableControls();
  const db::Bookmark b = d.bookmark();
  d.first();
  while (!d.eof()) {
    ComboEmpresa->addItem(QString::fromStdString(d.fieldByName("RAZAO_SOCIAL").asString()),
                          d.fieldByName("CODIGO_EMPRESA").asFloat());
    d.next();
  }
  if (!b.empty() && d.bookmarkValid(b)) d.gotoBookmark(b);
  else d.first();
  d.enableControls();
  tipoNomeRazao_ = !d.isEmpty() && d.fieldByName("TIPO_NOME_CLIENTE").asString() == "R";
  const int c = grd_Pedido ? grd_Pedido->columnOf("NOME_CLIENTE") : -1;
  if (c >= 0) {
    ui::GridColumn col = grd_Pedido->column(c);
    col.title = tipoNomeRazao_ ? QString::fromUtf8("Razão Social") : QStringLiteral("Nome Fantasia");
    grd_Pedido->setColumn(c, col);
  }
  ProcessoSimplificadoExpedicaoManual =
      !d.isEmpty() && d.fieldByName("EXPEDICAO_MANUAL_SIMPLIFICADA").asFloat() != 0;
}

void TF_DigitacaoPedido::Q_EmpresaAfterScroll(db::Dataset& d) {
  // the customer name of the searches follows the chosen company
  tipoNomeRazao_ = !d.isEmpty() && d.fieldByName("TIPO_NOME_CLIENTE").asString() == "R";
  ProcessoSimplificadoExpedicaoManual =
      !d.isEmpty() && d.fieldByName("EXPEDICAO_MANUAL_SIMPLIFICADA").asFloat() != 0;
}

// ------------------------------------------------------------------ 2.102 routines

QString TF_DigitacaoPedido::EqpVenda() const {
  if (ComboCampo->currentIndex() == cpEquipeVenda) return Word_Search->text().trimmed();
  return QStringLiteral("0");
}

QString TF_DigitacaoPedido::RegVenda() const {
  if (ComboCampo->currentIndex() == cpRegiaoVenda && !Word_Search->text().trimmed().isEmpty())
    return Word_Search->text().trimmed();
  return QStringLiteral("0");
}

void TF_DigitacaoPedido::setFiltroDigitacaoPedido(const QString& tipo) { vFiltro_digitacao_pedido = tipo; }

bool TF_DigitacaoPedido::ValidaTipoFretePedidoRomaneio(double pSequencialRomaneio) {
  if (!Q_Parametros.active()) abreParametros();
  const double valida =
      Q_Parametros.isEmpty() ? 0 : Q_Parametros.fieldByName("VALIDAR_TIPO_FRETE_ROMANEIO").asFloat();
  if (valida == 0) return true;
  const int64_t modalidades = db::withQuery([&](db::Query& q) {
    q.sql().setText(
        "SELECT /*PRG# 0263*/ COUNT(DISTINCT NVL(CODIGO_MODALIDADE_FRETE, -1)) QTDE\n"
        "  FROM VARNO_VEN.PEDIDO\n"
        " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
    q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(pSequencialRomaneio);
    q.open();
    return q.fieldByName("QTDE").asInteger();
  });
  if (modalidades <= 1) return true;
  ui::prompts().message(ui::MsgKind::Warning,
                        QString::fromUtf8("Atenção!\nNão podem ser misturados em um mesmo Romaneio pedidos com "
                                          "Modalidades de Frete diferentes. Verifique!"),
                        ui::MsgButtons::Ok, QString::fromUtf8("Atenção"));
  return false;
}

bool TF_DigitacaoPedido::validaClienteInadimplenteRomaneio(double codigoCliente, double codigoEmpresa) {
  // One check for every screen that puts orders on manifests.
  common::InclusaoRomaneio i{usuarioInclusaoRomaneio, dataInclusaoRomaneio};
  if (!common::validaClienteInadimplenteRomaneio(this, codigoCliente, codigoEmpresa, i)) return false;
  usuarioInclusaoRomaneio = i.usuario;
  dataInclusaoRomaneio = i.data;
  return true;
}

// ------------------------------------------------------------------ search

bool TF_DigitacaoPedido::pesquisaPorChave() const {
  const int campo = ComboCampo->currentIndex();
  return (campo == cpNumeroPedido || campo == cpRomaneio) && !Word_Search->text().trimmed().isEmpty();
}

void TF_DigitacaoPedido::ConsultaPedidoRomaneio(double codigoEmpresa, double sequencialPedido, double regiaoVenda,
                                                const db::DateTime& dataEmissao) {
  origem = QStringLiteral("CO");
  // The list holds the order of the manifest's company: its company row (shown by the editor)
  // and parameters are that company's, not the session's.
  if (codigoEmpresa != empresaSelecionada() && ComboEmpresa->findData(codigoEmpresa) >= 0) {
    selecionaEmpresa(codigoEmpresa);
    abreParametros();
    vFiltro_digitacao_pedido =
        Q_Parametros.isEmpty() ? QString()
                               : QString::fromStdString(Q_Parametros.fieldByName("FILTRO_DIGITACAO_PEDIDO").asString());
  }
  MainTable.close();
  MainTable.sql().setText(MainTableOriginal.toStdString());
  substituiMarcador(MainTable, "/*FILTRO_DATA*/", " AND PEDIDO.DATA_EMISSAO = :DATA ");
  substituiMarcador(MainTable, "/*FILTRO_PEDIDO*/", " AND PEDIDO.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO ");
  declaraParametrosLista(MainTable);
  MainTable.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(sequencialPedido);
  MainTable.paramByName("CODIGO_EMPRESA").setAsFloat(codigoEmpresa);
  MainTable.paramByName("REGIAO_VENDA").setAsFloat(regiaoVenda);
  MainTable.paramByName("DATA").setAsDateTime(dataEmissao);
  MainTable.paramByName("DATA_FINAL").setAsDateTime(dataEmissao);
  MainTable.paramByName("CODIGO_EQUIPE_VENDA").setAsFloat(0);
  MainTable.paramByName("SOMENTE_AGUARDANDO_LIBERACAO").setAsFloat(0);
  MainTable.paramByName("CONSULTA").setAsFloat(1);
  MainTable.open();
}

void TF_DigitacaoPedido::B_LocalizaClick() {
  forms::TF_EntryGrid5::B_LocalizaClick();
  MainTable.close();
  MainTable.sql().setText(MainTableOriginal.toStdString());

  const int campo = ComboCampo->currentIndex();
  const std::optional<CondicaoPesquisa> cond =
      MontaCondicaoPesquisa(campo, ComboOperador->currentIndex(), Word_Search->text());
  if (cond) substituiMarcador(MainTable, cond->marcador, cond->texto);

  const bool porChave = pesquisaPorChave();
  if (!porChave) substituiMarcador(MainTable, "/*FILTRO_DATA*/", kFiltroData);
  if (!porChave) {
    QStringList marcadas;
    for (QCheckBox* cb : caixasSituacao())
      if (cb->isChecked()) marcadas << cb->text();
    const QString s = CondicaoSituacoes(marcadas);
    if (!s.isEmpty()) substituiMarcador(MainTable, "/*FILTRO_SITUACAO*/", s);
  }
  declaraParametrosLista(MainTable);
  if (cond) MainTable.paramByName("PESQUISA").setAsString(cond->valor.toStdString());
  if (!porChave) {
    const QDate hoje = paraQDate(common::RetornaDataHoraServidor());
    const auto [ini, fim] = PeriodoPesquisa(ComboPeriodo->currentIndex(), hoje, Data->date(), DataFinal->date());
    MainTable.paramByName("TIPO_DATA").setAsInteger(ComboTipoData->currentIndex());
    MainTable.paramByName("DATA").setAsDateTime(deQDate(ini));
    MainTable.paramByName("DATA_FINAL").setAsDateTime(deQDate(fim));
  }
  MainTable.paramByName("SOMENTE_AGUARDANDO_LIBERACAO")
      .setAsFloat(cb_somente_aguardando_liberacao->isEnabled() && cb_somente_aguardando_liberacao->isChecked() ? 1
                                                                                                               : 0);
  BuscaPermissaoUsuario();
  MainTable.paramByName("CONSULTA").setAsFloat(origem == "CO" ? 1 : 0);
  MainTable.paramByName("REGIAO_VENDA").setAsFloat(0);
  MainTable.paramByName("CODIGO_EQUIPE_VENDA").setAsFloat(0);
  MainTable.paramByName("CODIGO_EMPRESA").setAsFloat(empresaSelecionada());
  MainTable.open();
  MainTable.first();
  atualizaBotaoCancela();
}

void TF_DigitacaoPedido::atualizaBotaoCancela() { B_Cancela->setEnabled(ControlesDaLista(estadoLista()).cancela); }

EstadoLista TF_DigitacaoPedido::estadoLista() {
  const auto texto = [&](const char* coluna) {
    const db::Field* f = MainTable.findField(coluna);
    return f ? QString::fromStdString(f->asString()) : QString();
  };
  const auto direito = [](const db::Query& q, const char* coluna) {
    return q.active() && !q.isEmpty() && q.findField(coluna) && q.findField(coluna)->asFloat() == 1;
  };
  EstadoLista e;
  e.comLinha = MainTable.active() && !MainTable.isEmpty();
  if (e.comLinha) {
    e.cancelado = texto("SITUACAO") == "C" || texto("SITUACAO_PEDIDO") == "CA" || texto("CONDICAO_PEDIDO") == "CANCELADO";
    e.romaneioExpedido = !MainTable.fieldByName("SEQUENCIAL_ROMANEIO").isNull() &&
                         MainTable.fieldByName("ROM_EXPEDIDO").asFloat() != 0;
    e.comContrato = !texto("ID_CONTRATO").trimmed().isEmpty();
    e.alteracaoRecusada = !alteraRecusada_.isNull();
  }
  e.direitoCancelar = direito(Q_VerificaPermissao, "CANCELAR_PEDIDO");
  e.liberaPreco = direito(Q_Funcionario, "PERMITE_LIBERAR_PRECO_VENDA");
  e.pesquisaPorChave = pesquisaPorChave();
  e.campoPesquisa = ComboCampo->currentIndex();
  e.periodo = ComboPeriodo->currentIndex();
  return e;
}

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

void TF_DigitacaoPedido::carregaItensPedidos() {
  if (MainTable.isEmpty()) {
    Q_ItemPedido.close();
    return;
  }
  common::LimpaClausulaIn(2);
  MainTable.disableControls();
  const db::Bookmark b = MainTable.bookmark();
  try {
    MainTable.first();
    while (!MainTable.eof()) {
      common::InsereClausulaIn(2, db::Value(MainTable.fieldByName("SEQUENCIAL_PEDIDO").asFloat()));
      MainTable.next();
    }
  } catch (...) {
    MainTable.enableControls();
    throw;
  }
  MainTable.first();
  MainTable.enableControls();
  (void)b;
  Q_ItemPedido.close();
  Q_ItemPedido.sql().setText(SqlItemPedido.toStdString());
  substituiMarcador(Q_ItemPedido, "/*FILTRO*/",
                    " AND IT.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM VARNO.CLAUSULA_IN WHERE CHAVE = 2) ");
  Q_ItemPedido.open();
}

// ------------------------------------------------------------------ the order row

void TF_DigitacaoPedido::MainTableAfterInsert(db::Dataset& d) {
  if (ZeraIndicePedido) ZeraIndicePedido();
  Log.clear();
  const double empresa = empresaSelecionada();
  std::string sequencia = common::RetornaValorCampo("VARNO_VEN.PARAMETROS", "SQ_PEDIDO", "CODIGO_EMPRESA", "",
                                                    db::Value(empresa))
                              .asString();
  if (QString::fromStdString(sequencia).trimmed().isEmpty()) sequencia = "Varno_Ven.SQ_Pedido";
  vExibirQtdeNegociadaMixProduto = false;
  vQtdeNegociadaPorItem = false;
  const double chave = common::ProximoSequencial(sequencia);
  auto campo = [&d](const char* n) -> db::Field& { return d.fieldByName(n); };
  campo("SEQUENCIAL_PEDIDO").setValue(db::Value(chave));
  campo("CODIGO_EMPRESA").setValue(db::Value(empresa));
  campo("USUARIO_DIGITACAO").setValue(db::Value(common::RetornaUsuario()));
  campo("SEQUENCIAL_REGIAO_VENDA").setValue(db::Value(static_cast<double>(RegVenda().toLongLong())));
  const QString equipe = EqpVenda().trimmed();
  if (vFiltro_digitacao_pedido == "E" && !equipe.isEmpty() && equipe != "0") {
    campo("CODIGO_EQUIPE_VENDA").setValue(db::Value(equipe.toDouble()));
    campo("ID_EQUIPE_VENDA")
        .setValue(common::RetornaValorCampo("VARNO_VEN.EQUIPE_VENDA", "ID_EQUIPE_VENDA", "CODIGO_EQUIPE_VENDA", "",
                                            db::Value(equipe.toStdString())));
    campo("DESCRICAO_EQUIPE_VENDA").setValue(db::Value(lblEqpVenda->text().toStdString()));
  }
  campo("MERCADO").setValue(db::Value("I"));
  campo("SITUACAO").setValue(db::Value("A"));
  const db::DateTime agora = common::RetornaDataHoraServidor();
  campo("DATA_CHEGADA").setValue(db::Value(agora.date()));
  campo("CRIACAO").setValue(db::Value(agora.format("dd/mm/yyyy hh:nn:ss")));
  // never an issue date before the period the list shows
  const db::DateTime inicio = deQDate(Data->date());
  campo("DATA_EMISSAO").setValue(db::Value(agora.date().days >= inicio.days ? agora.date() : inicio));
  campo("PERCENTUAL_FATURAMENTO").setValue(db::Value("0"));
  campo("PERCENTUAL_RECEBIMENTO").setValue(db::Value("0"));
  campo("NUMERO_PEDIDO").setValue(db::Value(chaveTexto(chave).toStdString()));
  campo("ORDEM_CARREGAMENTO").setValue(db::Value(0.0));
  campo("REGIAO_VENDA").setValue(db::Value(lbRegiaoVenda->text().toStdString()));
  campo("TIPO_FRETE").setValue(db::Value("C"));
  for (const char* n : {"DESCONTO_PROMOCIONAL", "DESCONTO_ESPECIAL", "DESCONTO_DUPLICATA", "PEDIDO_PLATAFORMA",
                        "VALOR_FRETE", "DISTRIBUICAO_REDE", "FECHADO", "COBRAR_FRETE_VENDA", "REENTREGA"})
    campo(n).setValue(db::Value(0.0));
  campo("SITUACAO_PED").setValue(db::Value("Incompleto"));
  if (!Q_Empresa.isEmpty()) campo("CODIGO_MODALIDADE_FRETE").setValue(Q_Empresa.fieldByName("CODIGO_MODALIDADE_FRETE").value());
  campo("DESCRICAO_CARTAO_SITUACAO").setValue(db::Value(QString::fromUtf8("Aguardando geração do link.").toStdString()));
  if (origem == "BO" && CODIGO_CLIENTE_REFATURAMENTO > 0)
    campo("CODIGO_ENTIDADE_CLIENTE").setValue(db::Value(CODIGO_CLIENTE_REFATURAMENTO));
  marcaOrigemPedido(d);
  if (v_controla_numeracao_pedido == 1) {
    const double ocorrencia = common::ProximoSequencial("VARNO_VEN.SQ_OCORRENCIA_PEDIDO");
    db::withQuery([&](db::Query& q) {
      q.sql().setText(
          sql::kInsereOcorrenciaPedido);
      q.paramByName("ID_OCORRENCIA_PEDIDO").setAsFloat(ocorrencia);
      q.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(chave);
      q.paramByName("CODIGO_EMPRESA").setAsFloat(empresa);
      q.paramByName("USUARIO").setAsString(common::RetornaUsuario());
      q.execSql();
    });
  }
  verificaPedidoPedentes();
  verificaPedidoEntregaFutura();
}

// ------------------------------------------------------------------ save rules

namespace {
QString texto(const db::Value& v) { return v.isNull() ? QString() : QString::fromStdString(v.asString()); }
double valorParametro(const db::Query& q, const char* nome) {
  if (!q.active() || q.isEmpty()) return 0;
  const db::Field* f = q.findField(nome);
  return f ? f->asFloat() : 0;
}
}  // namespace

ContextoGravacao TF_DigitacaoPedido::contextoGravacao() {
  if (!Q_Parametros.active()) abreParametros();
  ContextoGravacao c;
  c.filtroDigitacao = vFiltro_digitacao_pedido;
  c.empresaCombo = empresaSelecionada();
  c.empresaSelecionada = Q_Empresa.active() && !Q_Empresa.isEmpty()
                             ? Q_Empresa.fieldByName("CODIGO_EMPRESA").asFloat()
                             : empresaSelecionada();
  c.origem = origem;
  c.tituloLista = windowTitle();
  c.visualizarPedidos = valorParametro(Q_VerificaPermissao, "VISUALIZAR_PEDIDOS");
  c.visualizarRegioes = valorParametro(Q_VerificaPermissao, "VISUALIZAR_REGIOES");
  c.validarDuplicidade = valorParametro(Q_Parametros, "VALIDAR_DUPLICIDADE_PEDIDO");
  c.tabelaDescentralizada = valorParametro(Q_Parametros, "TABELA_PRECO_DESCENTRALIZADA");
  c.buscaEspecieCobrancaVenda = valorParametro(Q_Parametros, "BUSCA_ESPECIE_COBRANCA_VENDA");
  c.layoutExportacao = valorParametro(Q_Parametros, "LAYOUT_EXPORTACAO_DADOS");
  c.utilizaPedidoPlataforma = texto(common::RetornaConfiguracao("UTILIZA_PEDIDO_PLATAFORMA"));
  c.consultaSituacaoSefaz = [this](double cliente, double empresa) { return consultaSituacaoSefaz(cliente, empresa); };
  // Without an editor the category alone says whether the registry is asked.
  c.ativaConsultaSEFAZ = [](double categoria) {
    if (categoria == 0) return true;
    return db::scalar("SELECT /*PRG# 0263*/ NVL(CONSULTA_SIT_CLIENTE_SEFAZ, 1) FROM VARNO_VEN.CATEGORIA_PEDIDO\n"
                      " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA",
                      {{"CATEGORIA", db::Value(categoria)}})
               .asFloat() == 1;
  };
  if (editor) editor->preencheContexto(c);
  return c;
}

void TF_DigitacaoPedido::MainTableBeforePost(db::Dataset& d) {
  if (vSelecao || !validarGravacaoPedido) return;
  FatosGravacao fatos{LinhaPedido::de(d), contextoGravacao()};
  // What earlier rules derived stays in the edited row and on the editor, whatever stops the save.
  const auto devolve = [&] {
    fatos.linha.aplicaEm(d);
    if (editor) editor->mostraEfeitos(fatos.tela);
  };
  std::optional<Recusa> r;
  try {
    r = ValidaGravacaoPedido(fatos, [](const Recusa& pergunta) {
          return ui::prompts().message(pergunta.tipo, pergunta.mensagem, ui::MsgButtons::YesNo, pergunta.titulo) ==
                 ui::mrYes;
        }).recusa;
  } catch (...) {
    devolve();
    throw;
  }
  devolve();
  if (!r) return;
  if (!r->silencioso) ui::prompts().message(r->tipo, r->mensagem, ui::MsgButtons::Ok, r->titulo);
  if (editor) editor->aplicaRecusa(*r);
  throw ui::Abort();
}

void TF_DigitacaoPedido::MainTableAfterPost(db::Dataset& d) {
  if (vSelecao) {
    vSelecao = false;
    // A selection mark is never written: settled here, the ticked rows are not sent back
    // (with their old header values) by the next save of an order.
    d.commitUpdates();
    return;
  }
  if (!validarGravacaoPedido) return;
  Ativa_Desativa_Botoes();
  const bool marcada = editor && editor->dataEntregaMarcada();
  if (editor) editor->depoisDePostar(marcada);
  vSelecao = false;
  if (!marcada) return;
  if (!Q_Parametros.active()) abreParametros();
  const db::Value dias = Q_Parametros.isEmpty() ? db::Value() : Q_Parametros.fieldByName("DIAS_MAXIMO_ENTREGA").value();
  const QString tipo = Q_Parametros.isEmpty() ? QStringLiteral("C") : texto(Q_Parametros.fieldByName("TIPO_DIAS_MAXIMO_ENTREGA").value());
  const db::Value empresa = d.fieldByName("CODIGO_EMPRESA").value();
  const auto prorroga = [&](db::DateTime dia) {
    return db::scalar("SELECT /*PRG# 0263*/ VARNO_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(:EMPRESA, :DATA) FROM DUAL",
                      {{"EMPRESA", empresa}, {"DATA", db::Value(dia)}})
        .asDateTime();
  };
  if (auto r = VerificaDataEntrega(d.fieldByName("DATA_EMISSAO").value(), d.fieldByName("DATA_ENTREGA").value(), dias,
                                   tipo, prorroga)) {
    ui::prompts().message(r->tipo, r->mensagem);
    throw ui::Abort();
  }
}

void TF_DigitacaoPedido::geraRegistroNumeroReservado() {
  if (auto r = GeraRegistroNumeroReservado(LinhaPedido::de(MainTable))) {
    ui::prompts().message(r->tipo, r->mensagem);
    throw ui::Abort();
  }
}

void TF_DigitacaoPedido::ConsultaClienteNotaRemessaSituacaoSEFAZ() {
  LinhaPedido linha = LinhaPedido::de(MainTable);
  EfeitosTela tela;
  tela.painelRemessa = ConsultaRemessa(linha, contextoGravacao());
  if (MainTable.isEditing()) linha.aplicaEm(MainTable);
  if (editor) editor->mostraEfeitos(tela);
}

QString TF_DigitacaoPedido::consultaSituacaoSefaz(double codigoCliente, double codigoEmpresa) {
  struct Cliente {
    QString cgc, uf, tipoPessoa;
  };
  // A failing read of the customer reaches the save.
  const Cliente c = db::withQuery([&](db::Query& q) {
    q.sql().setText(sql::kClienteRegistro);
    q.paramByName("CODIGO_CLIENTE").setValue(db::Value(codigoCliente));
    q.open();
    return q.isEmpty() ? Cliente{} : Cliente{texto(q.field(0).value()), texto(q.field(1).value()), texto(q.field(2).value())};
  });
  // Individuals are not in the state registry of taxpayers.
  if (c.tipoPessoa != "J") return QStringLiteral("H");
  try {
    if (!sefaz_) return QStringLiteral("N");
    // The registry knows a CNPJ by its digits; the register may keep it formatted.
    const int resultado = sefaz_->ConsultaCNPJ(codigoEmpresa, SomenteDigitos(c.cgc), c.uf);
    const lookup::TXMLCadastro& resposta = sefaz_->XMLCadastro;
    const QString situacao = SituacaoRegistro(resultado, !resposta.SituacaoRetorno.trimmed().isEmpty());
    if (situacao == "N") return situacao;  // nothing was learnt: no occurrence
    db::exec(sql::kInsereOcorrenciaRegistro,
             {{"CODIGO_CLIENTE", db::Value(codigoCliente)},
              {"NOME_ARQUIVO", db::Value(NomeArquivoRegistro(c.cgc, db::DateTime::now()).toStdString())},
              {"ARQUIVO", db::Value(resposta.XML.toStdString())}});
    if (situacao == "B") db::exec(sql::kInsereBloqueioRegistro, {{"CODIGO_CLIENTE", db::Value(codigoCliente)}});
    return situacao;
  } catch (const ui::Abort&) {
    throw;
  } catch (...) {
    // The registry's or the history's failure does not stop the save; the customer stays unchecked.
    return QStringLiteral("N");
  }
}

void TF_DigitacaoPedido::marcaOrigemPedido(db::Dataset& d) {
  if (origem == "BO") d.fieldByName("ORIGEM").setValue(db::Value("R"));
}

void TF_DigitacaoPedido::MainTableBeforeDelete(db::Dataset& d) {
  const double chave = d.fieldByName("SEQUENCIAL_PEDIDO").asFloat();
  db::withQuery([&](db::Query& q) {
    q.sql().setText("DELETE /*PRG# 0263*/ FROM VARNO_MAT.INUTILIZACAO_NFE WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
    q.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(chave);
    q.execSql();
  });
}

void TF_DigitacaoPedido::MainTableAfterCancel(db::Dataset&) {
  if (Q_Observacoes.active() && Q_Observacoes.isEditing()) Q_Observacoes.cancel();
}

void TF_DigitacaoPedido::Q_ObservacoesAfterPost(db::Dataset& d) {
  d.applyUpdates();
  d.commitUpdates();
}


void TF_DigitacaoPedido::verificaPedidoPedentes() {
  if (!Q_Parametros.active()) abreParametros();
  if (Q_Parametros.isEmpty() || Q_Parametros.fieldByName("EMITIR_ALERTA_PEDIDO_PENDENTE").asFloat() != 1) return;
  const std::optional<int64_t> dias = db::withQuery([&](db::Query& q) -> std::optional<int64_t> {
    q.sql().setText(QString::fromUtf8(sql::kPedidosPendentes)
                        .replace("/*CONDICAO*/", "PEDIDO.DATA_EMISSAO < TRUNC(SYSDATE)")
                        .toStdString());
    q.paramByName("CODIGO_EMPRESA").setAsFloat(empresaSelecionada());
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return q.fieldByName("DIAS").asInteger();
  });
  if (!dias) return;
  QString texto = QString::fromUtf8(
      "Atenção! Existem pedidos pendentes digitados em dias anteriores, verifique para atualizar as infromações.");
  if (Q_Parametros.fieldByName("CANCELAR_AUT_PEDIDOS").asFloat() == 1)
    texto += QString::fromUtf8(" Não havendo atualizações o pedido será cancelado em ") + QString::number(*dias) +
             " dias!";
  ui::prompts().warning(texto);
}

void TF_DigitacaoPedido::verificaPedidoEntregaFutura() {
  if (!Q_Parametros.active()) abreParametros();
  if (Q_Parametros.isEmpty() || Q_Parametros.fieldByName("EMITIR_ALERT_PEDIDO_DT_FUTURA").asFloat() != 1) return;
  const bool existe = db::withQuery([&](db::Query& q) {
    q.sql().setText(QString::fromUtf8(sql::kPedidosPendentes)
                        .replace("/*CONDICAO*/",
                                 "TRUNC(PEDIDO.DATA_CRIACAO) < TRUNC(SYSDATE)\n"
                                 "   AND PEDIDO.DATA_ENTREGA > TRUNC(SYSDATE)")
                        .toStdString());
    q.paramByName("CODIGO_EMPRESA").setAsFloat(empresaSelecionada());
    q.open();
    return !q.isEmpty();
  });
  if (existe)
    ui::prompts().warning(QString::fromUtf8("Atenção! Existem pedidos digitados em dias anteriores com data entrega "
                                            "futura, verifique os pedidos para evitar futuros problemas!"));
}

void TF_DigitacaoPedido::Q_ItemPedidoBeforeOpen(db::Dataset&) {
  for (const char* n : {"SEQUENCIAL_PEDIDO", "CODIGO_INDICE", "CODIGO_EMPRESA"})
    if (db::Param* p = Q_ItemPedido.params().find(n)) p->setDataType(db::FieldType::Float);
  if (!MainTable.active() || MainTable.isEmpty()) return;
  if (db::Param* p = Q_ItemPedido.params().find("CODIGO_EMPRESA"))
    p->setAsFloat(MainTable.fieldByName("CODIGO_EMPRESA").asFloat());
  if (db::Param* p = Q_ItemPedido.params().find("CODIGO_INDICE"))
    p->setAsFloat(MainTable.fieldByName("CODIGO_INDICE").asFloat());
}

// ------------------------------------------------------------------ show and controls

void TF_DigitacaoPedido::FormShow() {
  SqlItemPedido = QString::fromUtf8(sql::kItensPedidos);
  origem = QStringLiteral("CA");
  const QDate hoje = paraQDate(common::RetornaDataHoraServidor());
  Data->setDate(hoje);
  DataFinal->setDate(hoje);
  MainTable.paramByName("CODIGO_EMPRESA").setAsFloat(empresaSelecionada());
  forms::TF_EntryGrid5::FormShow();
  Log.clear();
  v_controla_numeracao_pedido =
      static_cast<int>(common::RetornaConfiguracao("CONTROLA_NUMERACAO_PEDIDO").asInteger());
  vCalculoFaturamento = QString::fromStdString(common::RetornaConfiguracao("CALCULO_FATURAMENTO").asString());
  Q_Funcionario.close();
  Q_Funcionario.open();
  cb_somente_aguardando_liberacao->setChecked(false);
  pnl_aguardando_liberacao_preco->setVisible(ControlesDaLista(estadoLista()).aguardandoLiberacao);
  ChamadaTelaDetalhe = false;
  try {
    common::CarregaPreferenciaUsuario(objectName(), gbSituacoes);
  } catch (...) {
    // a broken preference leaves the boxes as they are
  }
}

void TF_DigitacaoPedido::ComboEmpresaCloseUp() {
  if (Q_Empresa.active()) Q_Empresa.locate("CODIGO_EMPRESA", db::Value(empresaSelecionada()));
  B_LocalizaClick();
  abreParametros();
}

void TF_DigitacaoPedido::habilitaFiltrosPeriodo() {
  const bool on = ControlesDaLista(estadoLista()).filtrosPeriodo;
  for (QWidget* w : std::initializer_list<QWidget*>{lbPeriodo, ComboTipoData, ComboPeriodo, Data, lb1, DataFinal,
                                                    cb_somente_aguardando_liberacao, gbSituacoes, cbSituacoes})
    w->setEnabled(on);
  for (QCheckBox* cb : caixasSituacao()) cb->setEnabled(on);
}

void TF_DigitacaoPedido::ComboCampoCloseUp() {
  Word_Search->clear();
  lbCliente->clear();
  lbEquipeVendas->clear();
  lbRegiaoVenda->clear();
  const ControlesLista c = ControlesDaLista(estadoLista());
  pnPesqCliente->setVisible(c.pesqCliente);
  pnPesqEquipeVendas->setVisible(c.pesqEquipeVendas);
  pnPesqRegiaoVenda->setVisible(c.pesqRegiaoVenda);
  habilitaFiltrosPeriodo();
  ComboOperador->setCurrentIndex(opIgual);
  Word_Search->setFocus();
}

void TF_DigitacaoPedido::ComboPeriodoCloseUp() {
  const bool personalizado = ControlesDaLista(estadoLista()).datasPersonalizadas;
  pnData->setVisible(personalizado);
  if (personalizado) Data->setFocus();
}

void TF_DigitacaoPedido::Word_SearchChange() { habilitaFiltrosPeriodo(); }

void TF_DigitacaoPedido::Word_SearchEnter() {
  const int campo = ComboCampo->currentIndex();
  if (campo == cpEquipeVenda || campo == cpRegiaoVenda) BuscaPermissaoUsuario();
}

void TF_DigitacaoPedido::Word_SearchExit() {
  const int campo = ComboCampo->currentIndex();
  const QString valor = Word_Search->text().trimmed();
  auto texto = [](const db::Value& v) { return QString::fromStdString(v.asString()); };
  if (campo == cpCliente) {
    if (valor.isEmpty()) {
      lbCliente->clear();
      return;
    }
    bool ok = false;
    const double codigo = valor.toDouble(&ok);
    if (!ok) {
      lbCliente->clear();
      return;
    }
    lbCliente->setText(texto(common::RetornaValorCampo("VARNO_FIN.CLIENTE",
                                                       tipoNomeRazao_ ? "RAZAO_SOCIAL" : "NOME_FANTAZIA",
                                                       "CODIGO_CLIENTE", "", db::Value(codigo))));
  } else if (campo == cpEquipeVenda) {
    const QString codigo = SomenteDigitos(valor);
    if (codigo.isEmpty()) {
      lbEquipeVendas->clear();
      return;
    }
    lbEquipeVendas->setText(texto(db::withQuery([&](db::Query& q) {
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
      lbRegiaoVenda->clear();
      return;
    }
    const bool todas = !Q_VerificaPermissao.isEmpty() &&
                       Q_VerificaPermissao.fieldByName("VISUALIZAR_PEDIDOS").asFloat() != 0;
    lbRegiaoVenda->setText(texto(db::withQuery([&](db::Query& q) {
      q.sql().setText(todas ? sql::kRegiao : sql::kRegiaoDoUsuario);
      q.paramByName("CODIGO").setAsFloat(codigo);
      q.open();
      return q.isEmpty() ? db::Value() : q.fieldByName("NOME").value();
    })));
  }
}

void TF_DigitacaoPedido::keyDown(QWidget* target, QKeyEvent* e, bool& handled) {
  if (target != Word_Search) return;
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Tab;
  if (!enter || Word_Search->text().trimmed().isEmpty()) return;
  if (e->key() != Qt::Key_Tab) handled = true;
  B_LocalizaClick();
  if (!ChamadaTelaDetalhe && ComboCampo->currentIndex() == cpNumeroPedido &&
      ComboOperador->currentIndex() == opIgual && MainTable.active() && MainTable.recordCount() == 1)
    B_AlteraClick();
}

void TF_DigitacaoPedido::cbSituacoesClick() {
  const bool on = cbSituacoes->isChecked();
  for (QCheckBox* cb : caixasSituacao()) cb->setChecked(on);
}

void TF_DigitacaoPedido::cbSituacaoClick(QCheckBox* box) {
  if (!box->isChecked()) cbSituacoes->setChecked(false);  // setChecked runs no click handler
  verificaTodasSituacoes();
}

void TF_DigitacaoPedido::verificaTodasSituacoes() {
  for (QCheckBox* cb : caixasSituacao())
    if (!cb->isChecked()) return;
  cbSituacoes->setChecked(true);
}

void TF_DigitacaoPedido::cb_somente_aguardando_liberacaoClick() { B_LocalizaClick(); }

void TF_DigitacaoPedido::cxButton1Click() {
  if (ui::prompts().confirm(QString::fromUtf8("Deseja salvar as personalização de filtros da tela?")))
    common::GravaPreferenciaUsuario(objectName(), gbSituacoes);
}

void TF_DigitacaoPedido::pesquisaValor(const QString& sql) {
  std::unique_ptr<forms::TF_PesquisaGlobal5> propria;
  forms::TF_PesquisaGlobal5* dialogo = forms::F_PesquisaGlobal5;
  if (!dialogo) {
    propria = std::make_unique<forms::TF_PesquisaGlobal5>(this);
    dialogo = propria.get();
  }
  const db::Value v = dialogo->Open(sql, 1, 2, 1, forms::pgWordSearch, QString());
  if (v.isNull()) return;
  double numero = 0;
  Word_Search->setText(v.toFloat(numero) ? chaveTexto(numero) : QString::fromStdString(v.asString()));
  Word_SearchExit();
}

void TF_DigitacaoPedido::btnPesquisaClienteClick() {
  pesquisaValor(tipoNomeRazao_
                    ? QString::fromUtf8("SELECT DISTINCT CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Razão Social\"\n"
                                        "  FROM VARNO_FIN.CLIENTE")
                    : QString::fromUtf8("SELECT DISTINCT CODIGO_CLIENTE \"Código\", NOME_FANTAZIA \"Nome Fantasia\"\n"
                                        "  FROM VARNO_FIN.CLIENTE"));
}

void TF_DigitacaoPedido::btnPesqEquipeVendasClick() {
  pesquisaValor(QString::fromUtf8(
      "SELECT E.CODIGO_EQUIPE_VENDA \"Código\", E.DESCRICAO \"Descrição\"\n"
      "  FROM VARNO_VEN.EQUIPE_VENDA E, VARNO_VEN.EQUIPE_VENDA_USUARIO U\n"
      " WHERE E.ID_EQUIPE_VENDA = U.ID_EQUIPE_VENDA AND U.USERNAME = USER\n"
      " ORDER BY E.DESCRICAO"));
}

void TF_DigitacaoPedido::btnPesqRegiaoVendaClick() {
  const bool todas = !Q_VerificaPermissao.isEmpty() &&
                     Q_VerificaPermissao.fieldByName("VISUALIZAR_PEDIDOS").asFloat() != 0;
  pesquisaValor(QString::fromUtf8(
                    "SELECT 0 \"Código\", '< Todas >' \"Nome\" FROM DUAL\n"
                    "UNION ALL\n") +
                (todas ? QString::fromUtf8("SELECT R.SEQUENCIAL_REGIAO_VENDA, R.DESCRICAO FROM VARNO_FIN.REGIAO_VENDA R")
                       : QString::fromUtf8("SELECT R.SEQUENCIAL_REGIAO_VENDA, R.DESCRICAO\n"
                                           "  FROM VARNO_FIN.REGIAO_VENDA R, VARNO_FIN.REGIAO_USUARIO U\n"
                                           " WHERE R.SEQUENCIAL_REGIAO_VENDA = U.SEQUENCIAL_REGIAO_VENDA\n"
                                           "   AND U.USERNAME = USER")));
}

}  // namespace varno::orders
