#include "orders/U_DigitacaoPedidoDetalhe.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "common/RotinasBanco.h"
#include "forms/RotinasForm.h"
#include "forms/U_PesquisaGlobal5.h"
#include "orders/U_DigitacaoPedido.h"
#include "orders/U_DigitacaoPedidoDetalhe_Sql.h"
#include "platform/db/Transacao.h"
#include "platform/db/DbError.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/Prompts.h"

namespace varno::orders {

TF_DigitacaoPedidoDetalhe* F_DigitacaoPedidoDetalhe = nullptr;
double IndiceDolarPedido = 0;
bool TF_DigitacaoPedidoDetalhe::VisualizaPedido = false;

namespace {

const QString kTelaIndisponivel = QString::fromUtf8("Tela não disponível nesta versão.");

[[noreturn]] void avisa(ui::MsgKind kind, const QString& texto, QWidget* foco = nullptr) {
  ui::prompts().message(kind, texto);
  if (foco && foco->isEnabled() && foco->isVisible()) foco->setFocus();
  throw ui::Abort();
}

QString txt(const db::Value& v) { return v.isNull() ? QString() : QString::fromStdString(v.asString()); }

// The customer's collection species permitted under a payment condition.
const char* kEspeciesCliente =
    "SELECT DISTINCT E.ID_ESPECIE_COBRANCA, E.DESCRICAO, NVL(EC.PADRAO, 0) PADRAO\n"
    "  FROM VARNO_FIN.ESPECIE_COBRANCA E, VARNO_FIN.ESPECIE_COBRANCA_CLIENTE EC\n"
    " WHERE EC.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA\n"
    "   AND EC.CODIGO_CLIENTE = :CLIENTE\n"
    "   AND VARNO_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(E.ID_ESPECIE_COBRANCA, "
    ":SEQUENCIAL_CONDICAO_PAGAMENTO) = 1\n"
    " ORDER BY NVL(EC.PADRAO, 0) DESC";

}  // namespace

double Truncar(double valor) {
  const double frac = valor - std::trunc(valor);
  const double inteiro = valor - frac;
  const double a = frac * 100 + 0.0001;
  const auto centavos = static_cast<int16_t>(std::trunc(a));
  const double terceira = std::trunc((a - std::trunc(a)) * 10);
  double r = centavos / 100.0 + inteiro;
  if (terceira >= 5) r += 0.01;
  return std::round(r * 100) / 100;  // drop the binary noise of the sum
}

std::optional<QColor> CorSituacaoPedido(const QString& s) {
  if (s == "Pendente") return QColor(30, 144, 255);
  if (s == "Incompleto") return QColor(Qt::red);
  if (s == QString::fromUtf8("Em Expedição")) return QColor(60, 179, 113);
  if (s == "Expedido") return QColor(0, 128, 0);
  if (s == "Aprovado") return QColor(Qt::blue);
  if (s == "Cancelado") return QColor(140, 0, 140);
  if (s == "Faturado") return QColor(128, 128, 128);
  if (s == "Reprovado") return QColor(255, 111, 40);
  return std::nullopt;
}

TF_DigitacaoPedidoDetalhe::RotinasItens TF_DigitacaoPedidoDetalhe::Itens;
TF_DigitacaoPedidoDetalhe::RotinasCabecalho TF_DigitacaoPedidoDetalhe::Cabecalho =
    TF_DigitacaoPedidoDetalhe::CabecalhoPadrao();

RotinaNaoDisponivel::RotinaNaoDisponivel(const char* nome)
    : std::runtime_error(std::string("Rotina não disponível nesta versão: ") + nome) {}
std::function<QString(TF_DigitacaoPedidoDetalhe&, double)> TF_DigitacaoPedidoDetalhe::equipeVendaUsuario =
    [](TF_DigitacaoPedidoDetalhe& e, double agente) { return e.equipeVendaDoUsuario(agente); };
std::function<QString(TF_DigitacaoPedidoDetalhe&, const QString&)> TF_DigitacaoPedidoDetalhe::alimentaSqlTabelaPreco =
    [](TF_DigitacaoPedidoDetalhe& e, const QString& tipo) { return e.sqlTabelasPreco(tipo); };
std::function<void(TF_DigitacaoPedidoDetalhe&)> TF_DigitacaoPedidoDetalhe::CriaLiberacaoPreco =
    [](TF_DigitacaoPedidoDetalhe&) {};
std::function<void(TF_DigitacaoPedidoDetalhe&)> TF_DigitacaoPedidoDetalhe::LiberaLiberacaoPreco =
    [](TF_DigitacaoPedidoDetalhe&) {};
std::function<void(TF_DigitacaoPedidoDetalhe&)> TF_DigitacaoPedidoDetalhe::AbreHistoricoPagamento =
    [](TF_DigitacaoPedidoDetalhe&) { ui::prompts().information(kTelaIndisponivel); };
std::function<void(TF_DigitacaoPedidoDetalhe&, double)> TF_DigitacaoPedidoDetalhe::SolicitaCredito;

// ------------------------------------------------------------------ construction

namespace {

QFrame* painel(QWidget* parent, const char* nome) {
  auto* f = new QFrame(parent);
  f->setObjectName(QString::fromUtf8(nome));
  return f;
}

QToolButton* busca(QWidget* parent, const char* nome) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromUtf8(nome));
  b->setText(QStringLiteral("..."));
  return b;
}

QPushButton* botao(QWidget* parent, const char* nome, const QString& texto) {
  auto* b = new QPushButton(texto, parent);
  b->setObjectName(QString::fromUtf8(nome));
  return b;
}

ui::DbText* texto(QWidget* parent, ui::DataSource* ds, const char* nome, const char* campo) {
  auto* t = new ui::DbText(ds, QString::fromUtf8(campo), parent);
  t->setObjectName(QString::fromUtf8(nome));
  return t;
}

ui::DbEdit* edit(QWidget* parent, ui::DataSource* ds, const char* nome, const char* campo) {
  auto* e = new ui::DbEdit(ds, QString::fromUtf8(campo), parent);
  e->setObjectName(QString::fromUtf8(nome));
  return e;
}

ui::DbMemo* memo(QWidget* parent, ui::DataSource* ds, const char* nome, const char* campo) {
  auto* m = new ui::DbMemo(ds, QString::fromUtf8(campo), parent);
  m->setObjectName(QString::fromUtf8(nome));
  return m;
}

QWidget* aba(QTabWidget* pc, const char* nome, const QString& titulo) {
  auto* w = new QWidget(pc);
  w->setObjectName(QString::fromUtf8(nome));
  pc->addTab(w, titulo);
  return w;
}

// Header and credit rows sit close: the editor must fit a 768-pixel screen.
void apertado(QFormLayout* fl) {
  fl->setContentsMargins(4, 1, 4, 1);
  fl->setVerticalSpacing(2);
}

// A header line: label, edit, search button, description.
void linha(QFormLayout* fl, QWidget* parent, const QString& rotulo, QWidget* campo, QWidget* botao, QWidget* desc) {
  auto* box = new QWidget(parent);
  auto* h = new QHBoxLayout(box);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(campo);
  if (botao) h->addWidget(botao);
  if (desc) h->addWidget(desc, 1);
  fl->addRow(rotulo, box);
}

// Puts the agent's sales regions under key 2 of the IN-clause table (0 when it has none, so the
// IN matches nothing); sql reads the regions of :REPRESENTANTE.
void regioesAgenteNaClausula(const char* sql, const db::Value& representante) {
  common::LimpaClausulaIn(2);
  bool alguma = false;
  db::withQuery([&](db::Query& q) {
    q.sql().setText(sql);
    q.paramByName("REPRESENTANTE").setValue(representante);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
      common::InsereClausulaIn(2, q.field(0).value());
      alguma = true;
    }
  });
  if (!alguma) common::InsereClausulaIn(2, db::Value(0));
}

}  // namespace

TF_DigitacaoPedidoDetalhe::TF_DigitacaoPedidoDetalhe(QWidget* parent) : forms::TF_DetailGrid5(parent) {
  setObjectName(QStringLiteral("F_DigitacaoPedidoDetalhe"));
  setWindowTitle(QStringLiteral("Detalhe Pedido"));
  resize(1016, 712);
  TF_DigitacaoPedido* l = F_DigitacaoPedido;
  lista_ = l;
  if (l) l->editor = this;
  ui::DataSource* ds = l ? &l->DS_MainTable : nullptr;
  ui::DataSource* dsEmp = l ? &l->DsQ_Empresa : nullptr;
  ui::DataSource* dsObs = l ? &l->DS_Observacoes : nullptr;

  B_FecharPedido = new QToolButton(ToolBar1);
  B_FecharPedido->setObjectName(QStringLiteral("B_FecharPedido"));
  B_FecharPedido->setText(QStringLiteral("&Fechar"));
  B_FecharPedido->setToolTip(QStringLiteral("Fechar Pedido"));
  ToolBar1->insertWidget(ToolBar1->actions().isEmpty() ? nullptr : ToolBar1->actions().last(), B_FecharPedido);

  // ---- header ----
  Panel7 = painel(this, "Panel7");
  {
    auto* h = new QHBoxLayout(Panel7);
    h->setContentsMargins(4, 2, 4, 2);
    h->addWidget(new QLabel(QStringLiteral("Pedido"), Panel7));
    DBText13 = texto(Panel7, ds, "DBText13", "NUMERO_PEDIDO");
    txtSituacaoPedido = texto(Panel7, ds, "txtSituacaoPedido", "SITUACAO_PED");
    h->addWidget(DBText13);
    h->addWidget(txtSituacaoPedido, 1);
  }
  formLayout()->addWidget(Panel7);
  Panel_Agente_Cliente = painel(this, "Panel_Agente_Cliente");
  {
    // Two pairs a row, so the header leaves the screen's height to the items.
    auto* g = new QGridLayout(Panel_Agente_Cliente);
    g->setContentsMargins(4, 0, 4, 2);
    g->setVerticalSpacing(2);
    DBText17 = texto(Panel_Agente_Cliente, ds, "DBText17", "REGIAO_VENDA");
    DBText14 = texto(Panel_Agente_Cliente, dsEmp, "DBText14", "RAZAO_SOCIAL");
    DBText15 = texto(Panel_Agente_Cliente, ds, "DBText15", "DATA_EMISSAO");
    dbCriacao = texto(Panel_Agente_Cliente, ds, "dbCriacao", "CRIACAO");
    const struct {
      const char* rotulo;
      QWidget* valor;
    } pares[] = {{"Região de Venda", DBText17}, {"Data", DBText15}, {"Empresa", DBText14}, {"Criação", dbCriacao}};
    for (int i = 0; i < 4; ++i) {
      g->addWidget(new QLabel(QString::fromUtf8(pares[i].rotulo), Panel_Agente_Cliente), i / 2, (i % 2) * 2);
      g->addWidget(pares[i].valor, i / 2, (i % 2) * 2 + 1);
    }
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
  }
  formLayout()->addWidget(Panel_Agente_Cliente);

  Panel_Abaixo_DbEdits = painel(this, "Panel_Abaixo_DbEdits");
  // Agent and customer on the left, category, prices and payment on the right.
  auto* abaixo = new QGridLayout(Panel_Abaixo_DbEdits);
  abaixo->setContentsMargins(0, 0, 0, 0);
  abaixo->setHorizontalSpacing(12);
  Panel_EquipeVenda = painel(Panel_Abaixo_DbEdits, "Panel_EquipeVenda");
  {
    auto* fl = new QFormLayout(Panel_EquipeVenda);
    apertado(fl);
    dbEquipeVenda = edit(Panel_EquipeVenda, ds, "dbEquipeVenda", "CODIGO_EQUIPE_VENDA");
    b_EquipeVenda = busca(Panel_EquipeVenda, "b_EquipeVenda");
    DBText31 = texto(Panel_EquipeVenda, ds, "DBText31", "DESCRICAO_EQUIPE_VENDA");
    linha(fl, Panel_EquipeVenda, QStringLiteral("Equipe de Venda"), dbEquipeVenda, b_EquipeVenda, DBText31);
  }
  abaixo->addWidget(Panel_EquipeVenda, 0, 0);
  Panel_AgenteCliente = painel(Panel_Abaixo_DbEdits, "Panel_AgenteCliente");
  {
    auto* fl = new QFormLayout(Panel_AgenteCliente);
    apertado(fl);
    DBEdit1 = edit(Panel_AgenteCliente, ds, "DBEdit1", "CODIGO_ENTIDADE_REPRESENTANTE");
    b_representante = busca(Panel_AgenteCliente, "b_representante");
    DBText16 = texto(Panel_AgenteCliente, ds, "DBText16", "NOME_FANTASIA_REPRESENTANTE");
    linha(fl, Panel_AgenteCliente, QStringLiteral("Agente"), DBEdit1, b_representante, DBText16);
    DBEdit4 = edit(Panel_AgenteCliente, ds, "DBEdit4", "CODIGO_ENTIDADE_CLIENTE");
    B_Cliente = busca(Panel_AgenteCliente, "B_Cliente");
    DBText2 = texto(Panel_AgenteCliente, ds, "DBText2", "NOME_CLIENTE");
    linha(fl, Panel_AgenteCliente, QStringLiteral("Cliente"), DBEdit4, B_Cliente, DBText2);
  }
  abaixo->addWidget(Panel_AgenteCliente, 1, 0);
  Panel_Secao = painel(Panel_Abaixo_DbEdits, "Panel_Secao");
  {
    auto* fl = new QFormLayout(Panel_Secao);
    apertado(fl);
    DBEdit9 = edit(Panel_Secao, ds, "DBEdit9", "ID_SECAO_COMERCIAL");
    b_secao = busca(Panel_Secao, "b_secao");
    DBText30 = texto(Panel_Secao, ds, "DBText30", "DESCRICAO_SECAO_COMERCIAL");
    linha(fl, Panel_Secao, QString::fromUtf8("Seção"), DBEdit9, b_secao, DBText30);
  }
  abaixo->addWidget(Panel_Secao, 2, 0);
  Panel_Categoria_Tabela_Condi_Esp = painel(Panel_Abaixo_DbEdits, "Panel_Categoria_Tabela_Condi_Esp");
  auto* cat = new QVBoxLayout(Panel_Categoria_Tabela_Condi_Esp);
  cat->setContentsMargins(0, 0, 0, 0);
  Panel4 = painel(Panel_Categoria_Tabela_Condi_Esp, "Panel4");
  {
    auto* fl = new QFormLayout(Panel4);
    apertado(fl);
    DBEdit3 = edit(Panel4, ds, "DBEdit3", "SEQUENCIAL_CATEGORIA_PEDIDO");
    B_Categoria = busca(Panel4, "B_Categoria");
    DBText1 = texto(Panel4, ds, "DBText1", "DESCRICAO_CATEGORIA");
    linha(fl, Panel4, QStringLiteral("Categoria"), DBEdit3, B_Categoria, DBText1);
    DBEdit5 = edit(Panel4, ds, "DBEdit5", "NUMERO_TABELA");
    B_TabelaPreco = busca(Panel4, "B_TabelaPreco");
    DBText3 = texto(Panel4, ds, "DBText3", "DESCRICAO_TABELA_PRECO");
    linha(fl, Panel4, QString::fromUtf8("Tabela Preço"), DBEdit5, B_TabelaPreco, DBText3);
    DBEdit6 = edit(Panel4, ds, "DBEdit6", "CODIGO_CONDICAO_PAGAMENTO");
    B_CondicaoPagamento = busca(Panel4, "B_CondicaoPagamento");
    DBText4 = texto(Panel4, ds, "DBText4", "DESCRICAO_CONDICAO_PAGAMENTO");
    linha(fl, Panel4, QString::fromUtf8("Condição Pagamento"), DBEdit6, B_CondicaoPagamento, DBText4);
    DBEdit11 = edit(Panel4, ds, "DBEdit11", "ID_ESPECIE_COBRANCA");
    B_EspeciePagamento = busca(Panel4, "B_EspeciePagamento");
    DBText5 = texto(Panel4, ds, "DBText5", "DESCRICAO_ESPECIE_COBRANCA");
    linha(fl, Panel4, QString::fromUtf8("Espécie Cobrança"), DBEdit11, B_EspeciePagamento, DBText5);
  }
  cat->addWidget(Panel4);
  pnlNotaDevolucao = painel(Panel_Categoria_Tabela_Condi_Esp, "pnlNotaDevolucao");
  {
    auto* fl = new QFormLayout(pnlNotaDevolucao);
    apertado(fl);
    DBNotaDevolucao = edit(pnlNotaDevolucao, ds, "DBNotaDevolucao", "NOTA_DEVOLUCAO");
    b_nota_dev = busca(pnlNotaDevolucao, "b_nota_dev");
    DBtDev = texto(pnlNotaDevolucao, ds, "DBtDev", "DESC_ENTRADA_DEV");
    linha(fl, pnlNotaDevolucao, QString::fromUtf8("Chave Nota Devolução"), DBNotaDevolucao, b_nota_dev, DBtDev);
  }
  pnlNotaDevolucao->hide();
  cat->addWidget(pnlNotaDevolucao);
  pnlDataEntrega = painel(Panel_Categoria_Tabela_Condi_Esp, "pnlDataEntrega");
  {
    auto* h = new QHBoxLayout(pnlDataEntrega);
    h->setContentsMargins(4, 2, 4, 2);
    CheckBox1 = new QCheckBox(QStringLiteral("Data Entrega"), pnlDataEntrega);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    OstrelDBDateTimeEdit1 = new ui::DbDateEdit(ds, QStringLiteral("DATA_ENTREGA"), pnlDataEntrega);
    OstrelDBDateTimeEdit1->setObjectName(QStringLiteral("OstrelDBDateTimeEdit1"));
    OstrelDBDateTimeEdit1->setEnabled(false);
    h->addWidget(CheckBox1);
    h->addWidget(OstrelDBDateTimeEdit1, 1);
  }
  cat->addWidget(pnlDataEntrega);
  abaixo->addWidget(Panel_Categoria_Tabela_Condi_Esp, 0, 1, 4, 1);
  abaixo->setRowStretch(3, 1);
  abaixo->setColumnStretch(0, 1);
  abaixo->setColumnStretch(1, 1);
  formLayout()->addWidget(Panel_Abaixo_DbEdits);

  // ---- pages ----
  auto* meio = new QWidget(this);
  auto* hm = new QHBoxLayout(meio);
  hm->setContentsMargins(0, 0, 0, 0);
  PageControl1 = new QTabWidget(meio);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  hm->addWidget(PageControl1, 1);

  Tab_Produto = aba(PageControl1, "Tab_Produto", QStringLiteral("&Produtos"));
  {
    auto* v = new QVBoxLayout(Tab_Produto);
    auto* topo = new QHBoxLayout();
    cxDBDateEdit1 = new ui::DbDateEdit(ds, QStringLiteral("DATA_EMBARQUE"), Tab_Produto);
    cxDBDateEdit1->setObjectName(QStringLiteral("cxDBDateEdit1"));
    topo->addWidget(new QLabel(QString::fromUtf8("Previsão de Embarque"), Tab_Produto));
    topo->addWidget(cxDBDateEdit1);
    gbQtdeNegociadaMixProduto =
        new QGroupBox(QStringLiteral("Quantidade Negociada Por Pedido (Mix de Produtos)"), Tab_Produto);
    gbQtdeNegociadaMixProduto->setObjectName(QStringLiteral("gbQtdeNegociadaMixProduto"));
    auto* hq = new QHBoxLayout(gbQtdeNegociadaMixProduto);
    edtQuantidadePrevista = edit(gbQtdeNegociadaMixProduto, ds, "edtQuantidadePrevista", "QUANTIDADE_PREVISTA");
    DBText9 = texto(gbQtdeNegociadaMixProduto, ds, "DBText9", "RESTANTE_MIX_PRODUTO");
    btnCalcular = botao(gbQtdeNegociadaMixProduto, "btnCalcular", QStringLiteral("&Calcular"));
    hq->addWidget(edtQuantidadePrevista);
    hq->addWidget(DBText9);
    hq->addWidget(btnCalcular);
    topo->addWidget(gbQtdeNegociadaMixProduto);
    ckbDistribuicaoRede = new ui::DbCheckBox(QString::fromUtf8("Distribuição Rede"), ds,
                                             QStringLiteral("DISTRIBUICAO_REDE"), Tab_Produto);
    ckbDistribuicaoRede->setObjectName(QStringLiteral("ckbDistribuicaoRede"));
    topo->addWidget(ckbDistribuicaoRede);
    v->addLayout(topo);
    auto* h = new QHBoxLayout();
    DSQ_Item_Pedido.setDataset(&Q_Item_Pedido);
    cxGridItens = new ui::DataGrid(Tab_Produto);
    cxGridItens->setObjectName(QStringLiteral("cxGridItens"));
    cxGridItens->setDataSource(&DSQ_Item_Pedido);
    h->addWidget(cxGridItens, 1);
    auto* lado = new QVBoxLayout();
    B_Adiciona = botao(Tab_Produto, "B_Adiciona", QStringLiteral("Inclui Itens Pedido"));
    B_Altera = botao(Tab_Produto, "B_Altera", QStringLiteral("Altera"));
    B_Exclui = botao(Tab_Produto, "B_Exclui", QStringLiteral("Exclui"));
    btnListaCortesProdutos = botao(Tab_Produto, "btnListaCortesProdutos", QStringLiteral("Lista de Cortes"));
    btnCortarProdutoPedido = botao(Tab_Produto, "btnCortarProdutoPedido", QStringLiteral("Cortar Produto"));
    btnLiberarPrecoVenda = botao(Tab_Produto, "btnLiberarPrecoVenda", QString::fromUtf8("Liberar Preço"));
    for (QWidget* b : {static_cast<QWidget*>(B_Adiciona), static_cast<QWidget*>(B_Altera),
                       static_cast<QWidget*>(B_Exclui), static_cast<QWidget*>(btnListaCortesProdutos),
                       static_cast<QWidget*>(btnCortarProdutoPedido), static_cast<QWidget*>(btnLiberarPrecoVenda)})
      lado->addWidget(b);
    gbAdicionaItensBO = painel(Tab_Produto, "gbAdicionaItensBO");
    auto* hb = new QVBoxLayout(gbAdicionaItensBO);
    b_Composicao = botao(gbAdicionaItensBO, "b_Composicao", QString::fromUtf8("Composição"));
    B_AdicionaItens = botao(gbAdicionaItensBO, "B_AdicionaItens", QStringLiteral("Itens Boletim"));
    hb->addWidget(b_Composicao);
    hb->addWidget(B_AdicionaItens);
    lado->addWidget(gbAdicionaItensBO);
    lado->addStretch();
    h->addLayout(lado);
    v->addLayout(h, 1);
    pnlMensagemGrid = new QLabel(Tab_Produto);
    pnlMensagemGrid->setObjectName(QStringLiteral("pnlMensagemGrid"));
    v->addWidget(pnlMensagemGrid);
  }
  TabSheet1 = aba(PageControl1, "TabSheet1", QStringLiteral("&Descontos"));
  {
    auto* fl = new QFormLayout(TabSheet1);
    DBEdit2 = edit(TabSheet1, ds, "DBEdit2", "DESCONTO_PROMOCIONAL");
    DBEdit7 = edit(TabSheet1, ds, "DBEdit7", "DESCONTO_ESPECIAL");
    DBEdit8 = edit(TabSheet1, ds, "DBEdit8", "DESCONTO_DUPLICATA");
    fl->addRow(QStringLiteral("Promocional"), DBEdit2);
    fl->addRow(QStringLiteral("Especial"), DBEdit7);
    fl->addRow(QStringLiteral("Duplicata"), DBEdit8);
  }
  Tab_LocalEntrega = aba(PageControl1, "Tab_LocalEntrega", QStringLiteral("&Entrega"));
  {
    auto* v = new QVBoxLayout(Tab_LocalEntrega);
    pnlOrdem = painel(Tab_LocalEntrega, "pnlOrdem");
    auto* fo = new QFormLayout(pnlOrdem);
    DBEdit10 = edit(pnlOrdem, ds, "DBEdit10", "ORDEM_CARREGAMENTO");
    fo->addRow(QStringLiteral("Ordem"), DBEdit10);
    v->addWidget(pnlOrdem);
    panelPedidoCliente = painel(Tab_LocalEntrega, "panelPedidoCliente");
    auto* fp = new QFormLayout(panelPedidoCliente);
    DBEdit12 = edit(panelPedidoCliente, ds, "DBEdit12", "PEDIDO_CLIENTE");
    DBEdit12->setMaxLength(15);
    DBEdit16 = edit(panelPedidoCliente, ds, "DBEdit16", "OBS_CONT");
    fp->addRow(QStringLiteral("Pedido Cliente"), DBEdit12);
    fp->addRow(QStringLiteral("Filial Cliente"), DBEdit16);
    v->addWidget(panelPedidoCliente);
    pnlNumeroReservado = painel(Tab_LocalEntrega, "pnlNumeroReservado");
    auto* hn = new QHBoxLayout(pnlNumeroReservado);
    dbtnumres = texto(pnlNumeroReservado, ds, "dbtnumres", "NUMERO_RESERVADO_NOTA");
    dbEdtSerieRes = texto(pnlNumeroReservado, ds, "dbEdtSerieRes", "SERIE_RESERVADO_NOTA");
    hn->addWidget(dbtnumres);
    hn->addWidget(dbEdtSerieRes);
    v->addWidget(pnlNumeroReservado);
    PgC_LocalEntrega = new QTabWidget(Tab_LocalEntrega);
    PgC_LocalEntrega->setObjectName(QStringLiteral("PgC_LocalEntrega"));
    TbS_Local = aba(PgC_LocalEntrega, "TbS_Local", QStringLiteral("Local"));
    auto* fl = new QFormLayout(TbS_Local);
    DS_LocalEntrega.setDataset(&Q_LocalEntrega);
    lb_bairro_local_entrega = new QLabel(TbS_Local);
    lb_bairro_local_entrega->setObjectName(QStringLiteral("lb_bairro_local_entrega"));
    lb_cidade_local_entrega = new QLabel(TbS_Local);
    lb_cidade_local_entrega->setObjectName(QStringLiteral("lb_cidade_local_entrega"));
    lb_cep_local_entrega = new QLabel(TbS_Local);
    lb_cep_local_entrega->setObjectName(QStringLiteral("lb_cep_local_entrega"));
    lb_uf_local_entrega = new QLabel(TbS_Local);
    lb_uf_local_entrega->setObjectName(QStringLiteral("lb_uf_local_entrega"));
    DBLookupComboBox2 = new ui::DbLookupCombo(TbS_Local);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    DBLookupComboBox2->setDataSource(ds);
    DBLookupComboBox2->setDataField(QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"));
    check_enderecoprincipal = new QCheckBox(QString::fromUtf8("Endereço Principal"), TbS_Local);
    check_enderecoprincipal->setObjectName(QStringLiteral("check_enderecoprincipal"));
    check_outro = new QCheckBox(QStringLiteral("Outro"), TbS_Local);
    check_outro->setObjectName(QStringLiteral("check_outro"));
    fl->addRow(QStringLiteral("Bairro"), lb_bairro_local_entrega);
    fl->addRow(QStringLiteral("Cidade"), lb_cidade_local_entrega);
    fl->addRow(QStringLiteral("CEP"), lb_cep_local_entrega);
    fl->addRow(QStringLiteral("UF"), lb_uf_local_entrega);
    fl->addRow(check_enderecoprincipal, check_outro);
    B_Local_Entrega = busca(TbS_Local, "B_Local_Entrega");
    {
      auto* linhaLocal = new QWidget(TbS_Local);
      auto* hl = new QHBoxLayout(linhaLocal);
      hl->setContentsMargins(0, 0, 0, 0);
      hl->addWidget(DBLookupComboBox2, 1);
      hl->addWidget(B_Local_Entrega);
      fl->addRow(QStringLiteral("Local"), linhaLocal);
    }
    TbS_HistoricoReentrega = aba(PgC_LocalEntrega, "TbS_HistoricoReentrega", QString::fromUtf8("Histórico Reentrega"));
    auto* vh = new QVBoxLayout(TbS_HistoricoReentrega);
    DS_HistoricoReentrega.setDataset(&Q_HistoricoReentrega);
    cxGrid_HistoricoReentrega = new ui::DataGrid(TbS_HistoricoReentrega);
    cxGrid_HistoricoReentrega->setObjectName(QStringLiteral("cxGrid_HistoricoReentrega"));
    cxGrid_HistoricoReentrega->setDataSource(&DS_HistoricoReentrega);
    vh->addWidget(cxGrid_HistoricoReentrega);
    v->addWidget(PgC_LocalEntrega, 1);
  }
  TabFretes = aba(PageControl1, "TabFretes", QStringLiteral("&Fretes"));
  {
    auto* fl = new QFormLayout(TabFretes);
    DS_ModalidadePadrao.setDataset(&Q_ModalidadePadrao);
    dblkModalidadeFrete = new ui::DbLookupCombo(TabFretes);
    dblkModalidadeFrete->setObjectName(QStringLiteral("dblkModalidadeFrete"));
    dblkModalidadeFrete->setDataSource(ds);
    dblkModalidadeFrete->setDataField(QStringLiteral("CODIGO_MODALIDADE_FRETE"));
    dblkModalidadeFrete->setListSource(&DS_ModalidadePadrao, QStringLiteral("CODIGO_MODALIDADE_FRETE"),
                                       QStringLiteral("DESC_MODALIDADE"));
    chkCobrarFrete = new ui::DbCheckBox(QStringLiteral("Cobrar Frete do Cliente"), ds,
                                        QStringLiteral("COBRAR_FRETE_VENDA"), TabFretes);
    chkCobrarFrete->setObjectName(QStringLiteral("chkCobrarFrete"));
    chkCobrarFrete->setValues(QStringLiteral("1"), QStringLiteral("0"));
    lblValorFrete = new QLabel(QStringLiteral("Valor Frete"), TabFretes);
    lblValorFrete->setObjectName(QStringLiteral("lblValorFrete"));
    edtValorFrete = edit(TabFretes, ds, "edtValorFrete", "VALOR_FRETE");
    fl->addRow(QStringLiteral("Modalidade"), dblkModalidadeFrete);
    fl->addRow(QString(), chkCobrarFrete);
    fl->addRow(lblValorFrete, edtValorFrete);
  }
  Tab_Exp = aba(PageControl1, "Tab_Exp", QString::fromUtf8("E&xportação"));
  {
    auto* fl = new QFormLayout(Tab_Exp);
    DBEdit14 = edit(Tab_Exp, ds, "DBEdit14", "SEQUENCIAL_PORTO");
    b_porto = busca(Tab_Exp, "b_porto");
    DBText7 = texto(Tab_Exp, ds, "DBText7", "DESCRICAO_PORTO");
    linha(fl, Tab_Exp, QStringLiteral("Porto"), DBEdit14, b_porto, DBText7);
  }
  tabRemessaContaOrdem = aba(PageControl1, "tabRemessaContaOrdem", QStringLiteral("Remessa por Conta e Ordem"));
  {
    auto* fl = new QFormLayout(tabRemessaContaOrdem);
    DBEdit15 = edit(tabRemessaContaOrdem, ds, "DBEdit15", "CODIGO_CLIENTE_REMESSA");
    SpeedButton4 = busca(tabRemessaContaOrdem, "SpeedButton4");
    DBText8 = texto(tabRemessaContaOrdem, ds, "DBText8", "RAZAO_CLIENTE_REMESSA");
    linha(fl, tabRemessaContaOrdem, QStringLiteral("Cliente"), DBEdit15, SpeedButton4, DBText8);
    DBMemo6 = memo(tabRemessaContaOrdem, dsObs, "DBMemo6", "OBSERVACAO_NOTA_REMESSA");
    fl->addRow(DBMemo6);
    tabRemessaContaOrdemPanelSituacaoSEFAZ =
        new QLabel(QStringLiteral("Cliente da Nota de Remessa \"NEGATIVADO - INATIVO NA SEFAZ\""), tabRemessaContaOrdem);
    tabRemessaContaOrdemPanelSituacaoSEFAZ->setObjectName(QStringLiteral("tabRemessaContaOrdemPanelSituacaoSEFAZ"));
    tabRemessaContaOrdemPanelSituacaoSEFAZ->hide();
    fl->addRow(tabRemessaContaOrdemPanelSituacaoSEFAZ);
  }
  tabDistribuicaoRede = aba(PageControl1, "tabDistribuicaoRede", QString::fromUtf8("Distribuição Rede"));
  {
    auto* v = new QVBoxLayout(tabDistribuicaoRede);
    btnDestinos = botao(tabDistribuicaoRede, "btnDestinos", QStringLiteral("Destinos"));
    DS_ItemDistribuicaoRede.setDataset(&Q_ItemDistribuicaoRede);
    cxGridDistribuicaoRede = new ui::DataGrid(tabDistribuicaoRede);
    cxGridDistribuicaoRede->setObjectName(QStringLiteral("cxGridDistribuicaoRede"));
    cxGridDistribuicaoRede->setDataSource(&DS_ItemDistribuicaoRede);
    v->addWidget(btnDestinos);
    v->addWidget(cxGridDistribuicaoRede, 1);
  }
  tabComissao = aba(PageControl1, "tabComissao", QString::fromUtf8("Comissão"));
  {
    auto* v = new QVBoxLayout(tabComissao);
    DS_ItemComissao.setDataset(&Q_ItemComissao);
    cxGridComissao = new ui::DataGrid(tabComissao);
    cxGridComissao->setObjectName(QStringLiteral("cxGridComissao"));
    cxGridComissao->setDataSource(&DS_ItemComissao);
    v->addWidget(cxGridComissao);
  }

  // ---- customer situation and registry ----
  auto* direita = new QVBoxLayout();
  gbSituacaoCliente = new QGroupBox(QString::fromUtf8("Situação do Cliente "), meio);
  gbSituacaoCliente->setObjectName(QStringLiteral("gbSituacaoCliente"));
  {
    auto* v = new QVBoxLayout(gbSituacaoCliente);
    Label20 = new QLabel(QStringLiteral("Limite p/ Pedido"), gbSituacaoCliente);
    Label20->setObjectName(QStringLiteral("Label20"));
    B_SolicitaCredito = botao(gbSituacaoCliente, "B_SolicitaCredito", QString::fromUtf8("Solicitar &Crédito"));
    pnlSituacaoPagamento = painel(gbSituacaoCliente, "pnlSituacaoPagamento");
    auto* hp = new QHBoxLayout(pnlSituacaoPagamento);
    hp->setContentsMargins(0, 0, 0, 0);
    hp->addWidget(new QLabel(QString::fromUtf8("Situação Pagamento"), pnlSituacaoPagamento));
    hp->addWidget(texto(pnlSituacaoPagamento, ds, "DBText_SituacaoCartao", "DESCRICAO_CARTAO_SITUACAO"), 1);
    btnSituacaoPagamento = botao(pnlSituacaoPagamento, "btnSituacaoPagamento", QStringLiteral("..."));
    hp->addWidget(btnSituacaoPagamento);
    btnAtualizaLimiteCredito =
        botao(gbSituacaoCliente, "btnAtualizaLimiteCredito", QStringLiteral("Atualizar Situação do Cliente"));
    btnAtualizaLimiteCredito->hide();
    DS_Credito_Cliente.setDataset(&Q_Credito_Cliente);
    ui::DataSource* dc = &DS_Credito_Cliente;
    pnlSituacao = painel(gbSituacaoCliente, "pnlSituacao");
    {
      auto* g = new QFormLayout(pnlSituacao);
      apertado(g);
      // One row per figure: the customer's text and the chain's text share it; exibeLimitesRede shows one.
      const struct {
        const char* rotulo;
        ui::DbText** c;
        const char* nomeC;
        ui::DbText** r;
        const char* nomeR;
        const char* campo;
      } linhas[] = {
          {"Limite", &dbLimiteCreditoC, "dbLimiteCreditoC", &dbLimiteCreditoR, "dbLimiteCreditoR", "VALOR_CREDITO_TOTAL"},
          {"Tolerância", &dbTolLimiteCreditoC, "dbTolLimiteCreditoC", &dbTolLimiteCreditoR, "dbTolLimiteCreditoR",
           "VALOR_TOLERANCIA_CTG"},
          {"Débito", &dbDebitoC, "dbDebitoC", &dbDebitoR, "dbDebitoR", "VALOR_DEBITO_TOTAL"},
          {"Saldo", &dbSaldoC, "dbSaldoC", &dbSaldoR, "dbSaldoR", "VALOR_DISPONIVEL_EXIBICAO"},
          {"Limite p/ Pedido", &dbLimitePedidoC, "dbLimitePedidoC", &dbLimitePedidoR, "dbLimitePedidoR",
           "VALOR_LIMITE_PEDIDO"},
          {"Pedidos Pendentes", &dbPedPendenteC, "dbPedPendenteC", &dbPedPendenteR, "dbPedPendenteR",
           "VALOR_DEBITO_PED_EXIBICAO"},
      };
      for (const auto& l : linhas) {
        auto* box = new QWidget(pnlSituacao);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        *l.c = texto(box, dc, l.nomeC, l.campo);
        *l.r = texto(box, dc, l.nomeR, std::string(l.campo) == "VALOR_LIMITE_PEDIDO" ? "VALOR_LIMITE_PEDIDO_REDE" : l.campo);
        (*l.r)->hide();
        h->addWidget(*l.c, 1);
        h->addWidget(*l.r, 1);
        // The limit's caption says whether it is per order or per day.
        if (std::string(l.campo) == "VALOR_LIMITE_PEDIDO") g->addRow(Label20, box);
        else g->addRow(QString::fromUtf8(l.rotulo), box);
      }
    }
    // The due dates of the payment condition, and under them the credit request.
    pnlVencimentos = painel(gbSituacaoCliente, "pnlVencimentos");
    {
      auto* pv = new QVBoxLayout(pnlVencimentos);
      pv->setContentsMargins(4, 0, 4, 0);
      pv->setSpacing(1);
      auto* h = new QHBoxLayout();
      h->addWidget(new QLabel(QStringLiteral("Vencimentos"), pnlVencimentos));
      dbSitVencimento = texto(pnlVencimentos, dc, "dbSitVencimento", "VENCIMENTOS");
      h->addWidget(dbSitVencimento, 1);
      pv->addLayout(h);
      B_SolicitaCredito->setParent(pnlVencimentos);
      pv->addWidget(B_SolicitaCredito);
    }
    dbObsAtualizacaoLimiteCredito = memo(gbSituacaoCliente, dc, "dbObsAtualizacaoLimiteCredito", "OBSERVACAO_ATUALIZACAO");
    dbObsAtualizacaoLimiteCredito->setReadOnly(true);
    dbObsAtualizacaoLimiteCredito->hide();
    pnlLogoAnaliseCredito = painel(gbSituacaoCliente, "pnlLogoAnaliseCredito");
    {
      auto* h = new QHBoxLayout(pnlLogoAnaliseCredito);
      h->setContentsMargins(0, 0, 0, 0);
      imgFoto = new QLabel(pnlLogoAnaliseCredito);
      imgFoto->setObjectName(QStringLiteral("imgFoto"));
      imgFoto->setAlignment(Qt::AlignCenter);
      h->addWidget(imgFoto);
    }
    pnlLogoAnaliseCredito->hide();
    v->addWidget(pnlSituacao);
    v->addWidget(pnlVencimentos);
    v->addWidget(dbObsAtualizacaoLimiteCredito);
    v->addWidget(pnlLogoAnaliseCredito);
    v->addWidget(pnlSituacaoPagamento);
    v->addWidget(btnAtualizaLimiteCredito);
    v->addStretch(1);
  }
  // The registry box sits right under the credit panel.
  direita->setSpacing(0);
  direita->addWidget(gbSituacaoCliente);
  gbConsultaSefaz = new QGroupBox(QStringLiteral("Situação Cliente Sefaz"), meio);
  gbConsultaSefaz->setObjectName(QStringLiteral("gbConsultaSefaz"));
  {
    auto* v = new QVBoxLayout(gbConsultaSefaz);
    txtSituacaoConsultaSefaz = new QLabel(gbConsultaSefaz);
    txtSituacaoConsultaSefaz->setObjectName(QStringLiteral("txtSituacaoConsultaSefaz"));
    btnHabilitaPedido = botao(gbConsultaSefaz, "btnHabilitaPedido", QStringLiteral("&Habilitar Pedido"));
    v->addWidget(txtSituacaoConsultaSefaz);
    v->addWidget(btnHabilitaPedido);
  }
  direita->addWidget(gbConsultaSefaz);
  direita->addStretch();
  hm->addLayout(direita);
  formLayout()->addWidget(meio, 1);

  pnObervacao = painel(this, "pnObervacao");
  {
    auto* h = new QHBoxLayout(pnObervacao);
    h->setContentsMargins(0, 0, 0, 0);
    auto grupo = [&](QGroupBox*& gb, const char* nome, const QString& titulo, ui::DbMemo*& m, const char* mnome,
                     const char* campo) {
      gb = new QGroupBox(titulo, pnObervacao);
      gb->setObjectName(QString::fromUtf8(nome));
      auto* v = new QVBoxLayout(gb);
      m = memo(gb, dsObs, mnome, campo);
      v->addWidget(m);
      h->addWidget(gb);
    };
    grupo(gbObservacaoPedido, "gbObservacaoPedido", QString::fromUtf8(" Observações do Pedido "), DBMemo5, "DBMemo5",
          "OBSERVACAO_PEDIDO");
    grupo(gbObservacaoExpedicao, "gbObservacaoExpedicao", QString::fromUtf8(" Observações de Expedição "), DBMemo1,
          "DBMemo1", "OBSERVACAO");
    grupo(gbObservacaoCorpoNota, "gbObservacaoCorpoNota", QString::fromUtf8(" Observações do Corpo da Nota  "),
          DBMemo2, "DBMemo2", "OBSERVACAO_CORPO_NOTA");
    grupo(gbObservacaoFaturamento, "gbObservacaoFaturamento", QString::fromUtf8(" Observações Faturamento"), DBMemo3,
          "DBMemo3", "OBSERVACAO_NOTA");
  }
  formLayout()->addWidget(pnObervacao);

  PopupMenu5 = new QMenu(this);
  PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
  Adiciona2 = PopupMenu5->addAction(QStringLiteral("&Adiciona"));
  Adiciona2->setObjectName(QStringLiteral("Adiciona2"));
  Adiciona2->setShortcut(QKeySequence(Qt::Key_Insert));
  Modifica2 = PopupMenu5->addAction(QStringLiteral("&Modifica"));
  Modifica2->setObjectName(QStringLiteral("Modifica2"));
  Exclui2 = PopupMenu5->addAction(QStringLiteral("Exclui"));
  Exclui2->setObjectName(QStringLiteral("Exclui2"));
  PopupMenu5->addSeparator();
  PopupMenu5->addAction(QStringLiteral("Lista de Cortes de Produtos"))->setObjectName("ListadeCortesdeProdutos1");
  PopupMenu5->addAction(QStringLiteral("Cortar Produto"))->setObjectName("CortarProduto1");
  PopupMenu5->addSeparator();
  PopupMenu5->addAction(QString::fromUtf8("Incluir Produto do Boletim Ocorrência"))
      ->setObjectName("IncluirProdutodoBoletimOcorrncia1");
  PopupMenu5->addAction(QString::fromUtf8("Incluir Produto Composição"))->setObjectName("IncluirProdutoComposio1");

  // ---- datasets ----
  Q_Item_Pedido.setName("Q_Item_Pedido");
  Q_Item_Pedido.sql().setText(
      "SELECT I.* FROM VARNO_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO "
      "ORDER BY I.SEQUENCIAL_ITEM_PEDIDO");
  Q_Peso.setName("Q_Peso");
  Q_Peso.sql().setText(
      "SELECT NVL(SUM(I.QUANTIDADE), 0) PESO_BRUTO FROM VARNO_VEN.ITEM_PEDIDO I "
      "WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
  Q_Cliente.setName("Q_Cliente");
  Q_Cliente.sql().setText(
      "SELECT E.ID_ENTIDADE, C.CGC_MATRIZ, C.TIPO_LIMITE_PEDIDO, C.CODIGO_CLIENTE, C.UF,\n"
      "       VARNO_FIN.PKG_CLIENTE.RETORNA_NOME_CLIENTE(C.CODIGO_CLIENTE, :CODIGO_EMPRESA) NOME,\n"
      "       C.EXIGE_INF_PEDIDO_COMPRA_XML,\n"
      "       (SELECT COUNT(1) FROM VARNO_VEN.SECAO_COMERCIAL_CLIENTE S WHERE S.CODIGO_CLIENTE = C.CODIGO_CLIENTE) "
      "TEM_SECAO,\n"
      "       NVL(C.IGNORAR_LIMITE_CREDITO_MATRIZ, 0) IGNORAR_LIMITE_CREDITO_MATRIZ\n"
      "  FROM VARNO_VEN.ENTIDADE E, VARNO_FIN.CLIENTE C\n"
      " WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE\n"
      "   AND E.ID_ENTIDADE = C.ID_ENTIDADE (+)");
  Q_Entidade.setName("Q_Entidade");
  Q_Entidade.sql().setText("SELECT ENTIDADE.ID_ENTIDADE FROM VARNO_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :CODIGO_ENTIDADE");
  Q_Categoria.setName("Q_Categoria");
  Q_Categoria.sql().setText(
      "SELECT BLOQUEIO_POR_LIMITE, NECESSITA_APROVACAO, SUB_OPERACAO, GERAR_NOTA_REMESSA,\n"
      "       INFORMAR_QTDE_AUX_MOV_ESTOQUE, UTILIZA_COTA_ESTOQUE\n"
      "  FROM VARNO_VEN.CATEGORIA_PEDIDO WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO");
  Q_Categoria.afterOpen = [this](db::Dataset& d) { Q_CategoriaAfterOpen(d); };
  Q_LocalEntrega.setName("Q_LocalEntrega");
  Q_LocalEntrega.sql().setText(
      "SELECT L.ID_LOCAL_ENTREGA SEQUENCIAL_LOCAL_ENTREGA, L.BAIRRO BAIRRO_LOCAL_ENTREGA, L.CIDADE CIDADE_LOCAL_ENTREGA,\n"
      "       L.CEP CEP_LOCAL_ENTREGA, L.UF UF_LOCAL_ENTREGA\n"
      "  FROM VARNO_FIN.LOCAL_ENTREGA L\n"
      " WHERE L.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
      "   AND (:LOCAL_ENTREGA = 1 OR L.ID_LOCAL_ENTREGA = :SEQUENCIAL_LOCAL_ENTREGA OR "
      ":SEQUENCIAL_LOCAL_ENTREGA = 0)");
  Q_ModalidadePadrao.setName("Q_ModalidadePadrao");
  Q_ModalidadePadrao.sql().setText(
      "SELECT X.CODIGO_MODALIDADE_FRETE, SUBSTR(X.CODIGO_MODALIDADE_FRETE || ' - ' || X.DESCRICAO, 1, 120) "
      "DESC_MODALIDADE,\n"
      "       X.PADRAO, X.COBRAR_FRETE_VENDA\n"
      "  FROM (SELECT M.CODIGO_MODALIDADE_FRETE, M.DESCRICAO,\n"
      "               CASE WHEN M.CODIGO_MODALIDADE_FRETE = C.CODIGO_MODALIDADE_FRETE THEN 1\n"
      "                    WHEN M.CODIGO_MODALIDADE_FRETE = P.FRETE_PADRAO THEN 1 ELSE 0 END PADRAO,\n"
      "               CASE WHEN M.CODIGO_MODALIDADE_FRETE = C.CODIGO_MODALIDADE_FRETE THEN "
      "NVL(C.COBRAR_FRETE_VENDA, 0) ELSE 0 END COBRAR_FRETE_VENDA\n"
      "          FROM VARNO_FIS.MODALIDADE_FRETE_NFE M, VARNO_FIN.CLIENTE C, VARNO_VEN.PARAMETROS P,\n"
      "               VARNO_NFE.PARAMETROS N\n"
      "         WHERE C.CODIGO_CLIENTE (+) = :CODIGO_CLIENTE\n"
      "           AND P.CODIGO_EMPRESA (+) = :CODIGO_EMPRESA\n"
      "           AND N.CODIGO_EMPRESA (+) = :CODIGO_EMPRESA\n"
      "           AND (M.CODIGO_MODALIDADE_FRETE NOT IN (3, 4) OR SUBSTR(NVL(N.VERSAO_XML_NFE, '0'), 1, 1) >= '4')) X\n"
      " ORDER BY X.PADRAO DESC, X.CODIGO_MODALIDADE_FRETE");
  Q_LogoAnaliseCredito.setName("Q_LogoAnaliseCredito");
  Q_LogoAnaliseCredito.sql().setText(
      "SELECT T.SUPPLIER_LOGOTIPO\n"
      "  FROM VARNO_FIN.CLIENTE C, VARNO_FIN.TIPO_ANALISE_CREDITO T\n"
      " WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
      "   AND T.ID_TIPO_ANALISE_CREDITO = C.ID_TIPO_ANALISE_CREDITO");
  Q_ValidaBotaoSolicitaCredito.setName("Q_ValidaBotaoSolicitaCredito");
  Q_ValidaBotaoSolicitaCredito.sql().setText(
      "SELECT NVL(P.ATIVAR_CONTROLE_ANALI_CREDITO, 0) ATIVAR_CONTROLE_ANALI_CREDITO,\n"
      "       NVL(AC.SOLICITAR_CREDITO, 0) SOLICITAR_CREDITO\n"
      "  FROM VARNO_VEN.PARAMETROS P, VARNO_VEN.PERMISSAO_ANALISE_CREDITO AC\n"
      " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
      "   AND AC.CODIGO_EMPRESA (+) = P.CODIGO_EMPRESA\n"
      "   AND AC.USUARIO (+) = USER");
  Q_Credito_Cliente.setName("Q_Credito_Cliente");
  Q_Credito_Cliente.afterOpen = [this](db::Dataset& d) { Q_Credito_ClienteAfterOpen(d); };
  Q_Pedidos_Dia.setName("Q_Pedidos_Dia");
  Q_Pedidos_Dia.sql().setText(sql::kPedidosDia);
  prcAtualizaHistCreditoCliente = [](double cliente, double empresa) {
    return db::scalar("SELECT VARNO_VEN.ATUALIZA_HIST_CREDITO_CLIENTE(:P_CODIGO_CLIENTE, 0, :P_EMPRESA_LOCAL) FROM DUAL",
                      {{"P_CODIGO_CLIENTE", db::Value(cliente)}, {"P_EMPRESA_LOCAL", db::Value(empresa)}})
        .asFloat();
  };
  Q_BuscaSituacao.setName("Q_BuscaSituacao");
  Q_BuscaSituacao.sql().setText(
      "SELECT CASE\n"
      "         WHEN X.FECHADO = 1 AND X.SITUACAO = 'E' AND X.QUANTIA_ITENS > 0\n"
      "          AND (X.PEDIDO_MIX = 0 OR (X.PEDIDO_MIX = 1 AND X.FECHADO = 1))\n"
      "          AND (X.VALOR_TOTAL >= X.PEDIDO_MINIMO OR X.CORTE_AUTOMATICO_PEDIDO = 1) THEN 'Pendente'\n"
      "         WHEN X.SITUACAO <> 'C' AND (X.FECHADO = 0 OR X.QUANTIA_ITENS = 0\n"
      "          OR (X.VALOR_TOTAL < X.PEDIDO_MINIMO AND X.CORTE_AUTOMATICO_PEDIDO = 0)\n"
      "          OR X.SITUACAO_SINTEGRA = 'N') THEN 'Incompleto'\n"
      "         WHEN X.SITUACAO = 'A' AND (X.QUANTIDADE_EXPEDIDO <> 0 OR X.QUANTIDADE_PESO <> 0)\n"
      "          AND X.QUANTIA_ITENS = X.COUNT_EXPEDIDO AND X.VALOR_TOTAL >= X.PEDIDO_MINIMO THEN 'Em Expedição'\n"
      "         WHEN X.SITUACAO = 'A' AND X.QUANTIA_ITENS = X.COUNT_EXPEDIDO\n"
      "          AND X.VALOR_TOTAL >= X.PEDIDO_MINIMO THEN 'Expedido'\n"
      "         WHEN X.SITUACAO = 'A' THEN 'Aprovado'\n"
      "         WHEN X.SITUACAO = 'C' THEN 'Cancelado'\n"
      "         WHEN X.SITUACAO = 'F' THEN 'Faturado'\n"
      "         WHEN X.SITUACAO = 'R' THEN 'Reprovado'\n"
      "       END SITUACAO_PED,\n"
      "       CASE WHEN X.SITUACAO = 'C' THEN 'CA'\n"
      "            WHEN X.QUANTIA_ITENS > 0 AND X.VALOR_TOTAL >= X.PEDIDO_MINIMO THEN 'C' ELSE 'E' END "
      "SITUACAO_PEDIDO,\n"
      "       CASE WHEN X.SITUACAO = 'C' THEN 'CANCELADO'\n"
      "            WHEN X.NOTA_SAIDA > 0 OR X.V_PEDIDO_PLATAFORMA = 1\n"
      "              OR (X.DESCONTO_ESPECIAL = 100 AND X.SITUACAO = 'F') THEN 'FATURADO'\n"
      "            WHEN X.SEQUENCIAL_ROMANEIO IS NULL THEN 'ABERTO' ELSE 'EXPEDIDO' END CONDICAO_PEDIDO\n"
      "  FROM (SELECT NVL(P.FECHADO, 0) FECHADO, P.SITUACAO, P.SITUACAO_SINTEGRA, P.SEQUENCIAL_ROMANEIO,\n"
      "               NVL(P.DESCONTO_ESPECIAL, 0) DESCONTO_ESPECIAL,\n"
      "               NVL(PA.CORTE_AUTOMATICO_PEDIDO, 0) CORTE_AUTOMATICO_PEDIDO,\n"
      "               (SELECT COUNT(1) FROM VARNO_MAT.NOTA_SAIDA NS WHERE NS.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) "
      "NOTA_SAIDA,\n"
      "               CASE WHEN NVL(P.PEDIDO_PLATAFORMA, 0) = 1 AND EXISTS (SELECT 1 FROM "
      "VARNO_VEN.ITEM_DISTRIBUICAO_PEDIDO D\n"
      "                     WHERE D.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) THEN 1 ELSE 0 END V_PEDIDO_PLATAFORMA,\n"
      "               VARNO_VEN.VALOR_PEDIDO(P.SEQUENCIAL_PEDIDO) VALOR_TOTAL,\n"
      "               NVL((SELECT MAX(ER.PEDIDO_MINIMO) FROM VARNO_FIN.ESPECIE_COBRANCA_REPRES ER\n"
      "                     WHERE ER.CODIGO_REPRESENTANTE = P.CODIGO_REPRESENTANTE\n"
      "                       AND ER.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA), 0) PEDIDO_MINIMO,\n"
      "               (SELECT COUNT(1) FROM VARNO_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) "
      "QUANTIA_ITENS,\n"
      "               (SELECT COUNT(1) FROM VARNO_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
      "                   AND I.EXPEDIDO = 1) COUNT_EXPEDIDO,\n"
      "               (SELECT NVL(SUM(I.QUANTIDADE_PESO), 0) FROM VARNO_VEN.ITEM_PEDIDO I\n"
      "                 WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) QUANTIDADE_PESO,\n"
      "               (SELECT NVL(SUM(I.QUANTIDADE_EXPEDIDO), 0) FROM VARNO_VEN.ITEM_PEDIDO I\n"
      "                 WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) QUANTIDADE_EXPEDIDO,\n"
      "               CASE WHEN T.TIPO_QTDE_NEGOCIADA = 'P' AND T.VARIACAO_UNIDADE_VENDIDA = 1 THEN 1 ELSE 0 END "
      "PEDIDO_MIX\n"
      "          FROM VARNO_VEN.PEDIDO P, VARNO_VEN.PARAMETROS PA, VARNO_VEN.TABELA_PRECO T\n"
      "         WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
      "           AND P.SEQUENCIAL_PEDIDO > 0\n"
      "           AND PA.CODIGO_EMPRESA (+) = P.CODIGO_EMPRESA\n"
      "           AND T.SEQUENCIAL_TABELA_PRECO = P.SEQUENCIAL_TABELA_PRECO) X");
  Q_HistoricoReentrega.setName("Q_HistoricoReentrega");
  Q_HistoricoReentrega.sql().setText(
      "SELECT C.SEQUENCIAL_ROMANEIO_REENTREGA \"Romaneio\", B.ID_BOLETIM_OCORRENCIA_DEV \"Boletim\",\n"
      "       M.CODIGO_MOTIVO_DEVOLUCAO_VENDA || ' - ' || M.DESCRICAO \"Motivo\", B.OBSERVACAO \"Observação\",\n"
      "       B.USUARIO \"Usuário\",\n"
      "       B.DATA \"Data\"\n"
      "  FROM VARNO_VEN.BOLETIM_OCORRENCIA_DEV B, VARNO_VEN.MOTIVO_DEVOLUCAO_VENDA M,\n"
      "       VARNO_VEN.CONTROLE_PEDIDO_ENTREGAS C\n"
      " WHERE B.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND B.OPERACAO = 'R'\n"
      "   AND M.ID_MOTIVO_DEVOLUCAO_VENDA (+) = B.ID_MOTIVO_DEVOLUCAO_VENDA\n"
      "   AND C.SEQUENCIAL_PEDIDO (+) = B.SEQUENCIAL_PEDIDO\n"
      "   AND C.ID_BOLETIM_OCORRENCIA_DEV (+) = B.ID_BOLETIM_OCORRENCIA_DEV\n"
      " ORDER BY B.DATA DESC, B.ID_BOLETIM_OCORRENCIA_DEV");
  Q_ItemComissao.setName("Q_ItemComissao");
  Q_ItemComissao.sql().setText(
      "SELECT C.DATA_CRIACAO, C.DATA_LANCAMENTO, E.DESCRICAO ESPECIE, C.OPERACAO, C.DOCUMENTO, C.TITULO,\n"
      "       C.VALOR_BASE, C.ALIQUOTA_COMISSAO, C.VALOR_COMISSAO,\n"
      "       SUM(CASE WHEN C.OPERACAO = 'C' THEN C.VALOR_COMISSAO ELSE -C.VALOR_COMISSAO END) OVER () TOTAL\n"
      "  FROM VARNO_FIN.CONTA_CORRENTE_AGENTE C, VARNO_FIN.ESPECIE_COMISSAO E\n"
      " WHERE C.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
      "   AND E.ID_ESPECIE_COMISSAO = C.ID_ESPECIE_COMISSAO");
  Q_ItemComissao.afterOpen = [this](db::Dataset& d) { Q_ItemComissaoAfterOpen(d); };
  Q_ItemDistribuicaoRede.setName("Q_ItemDistribuicaoRede");
  Q_ItemDistribuicaoRede.sql().setText(
      "SELECT D.* FROM VARNO_VEN.PEDIDO_DISTRIBUICAO_REDE D WHERE D.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");

  // ---- handlers ----
  QObject::disconnect(B_Sair, &QToolButton::clicked, this, nullptr);
  QObject::disconnect(B_Novo, &QToolButton::clicked, this, nullptr);
  QObject::disconnect(B_Grava, &QToolButton::clicked, this, nullptr);
  ui::connectGuarded(B_Grava, &QToolButton::clicked, this, [this](auto&&...) { B_GravaClick(); });
  ui::connectGuarded(B_FecharPedido, &QToolButton::clicked, this, [this](auto&&...) { B_FecharPedidoClick(); });
  ui::connectGuarded(btnHabilitaPedido, &QPushButton::clicked, this, [this](bool) { btnHabilitaPedidoClick(); });
  ligaCamposCabecalho();
  ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](auto&&...) { B_SairClick(); });
  ui::connectGuarded(B_Novo, &QToolButton::clicked, this, [this](auto&&...) { B_NovoClick(); });
  ui::connectGuarded(CheckBox1, &QCheckBox::clicked, this, [this](bool) { CheckBox1Click(); });
  ui::connectGuarded(btnSituacaoPagamento, &QPushButton::clicked, this, [this](bool) { btnSituacaoPagamentoClick(); });
  ui::connectGuarded(btnAtualizaLimiteCredito, &QPushButton::clicked, this,
                     [this](bool) { btnAtualizaLimiteCreditoClick(); });
  ui::connectGuarded(B_SolicitaCredito, &QPushButton::clicked, this, [this](bool) { B_SolicitaCreditoClick(); });
  ui::connectGuarded(B_Adiciona, &QPushButton::clicked, this, [this](bool) { exige(Itens.B_AdicionaClick, "B_AdicionaClick"); });
  ui::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this](int) { PageControl1Change(); });
  ui::connectGuarded(dblkModalidadeFrete, &QComboBox::activated, this, [this](int) { dblkModalidadeFreteCloseUp(); });
  ui::connectGuarded(chkCobrarFrete, &QCheckBox::clicked, this, [this](bool) { cxDBCheckBox1PropertiesChange(); });
  DBEdit12->onExit = [this](QWidget*) { DBEdit12Exit(); };
  DBEdit11->onExit = [this](QWidget*) { DBEdit11Exit(); };
  DBEdit1->onExit = [this](QWidget*) { DBEdit1Exit(); };
  DBEdit4->onExit = [this](QWidget*) { DBEdit4Exit(); };
  DBEdit3->onExit = [this](QWidget*) { DBEdit3Exit(); };
  DBEdit6->onExit = [this](QWidget*) { DBEdit6Exit(); };
  DBEdit5->onExit = [this](QWidget*) { DBEdit5Exit(); };
  ui::connectGuarded(B_EspeciePagamento, &QToolButton::clicked, this, [this](bool) { B_EspeciePagamentoClick(); });
  ui::connectGuarded(B_Categoria, &QToolButton::clicked, this, [this](bool) { B_CategoriaClick(); });
  ui::connectGuarded(B_CondicaoPagamento, &QToolButton::clicked, this, [this](bool) { B_CondicaoPagamentoClick(); });
  ui::connectGuarded(B_TabelaPreco, &QToolButton::clicked, this, [this](bool) { B_TabelaPrecoClick(); });
  ui::connectGuarded(B_Cliente, &QToolButton::clicked, this, [this](bool) { B_ClienteClick(); });
  ui::connectGuarded(b_representante, &QToolButton::clicked, this, [this](bool) { b_representanteClick(); });
  DBEdit4->onEnter = [this](QWidget*) { vcodClienteAntigo = val("CODIGO_ENTIDADE_CLIENTE").asFloat(); };
  onF3 = [this](QWidget* alvo) {
    const std::pair<QWidget*, QAbstractButton*> pares[] = {
        {DBEdit1, b_representante}, {DBEdit4, B_Cliente}, {DBEdit3, B_Categoria}, {DBEdit5, B_TabelaPreco},
        {DBEdit6, B_CondicaoPagamento}, {DBEdit11, B_EspeciePagamento}, {DBEdit9, b_secao},
        {dbEquipeVenda, b_EquipeVenda}, {DBEdit14, b_porto}, {DBNotaDevolucao, b_nota_dev}};
    for (const auto& [campo, botao] : pares)
      if (alvo == campo && botao->isEnabled()) botao->click();
    if (alvo == DBEdit15) SpeedButton4->click();
  };
  onShow = [this] { FormShow(); };
  onActivate = [this] { FormActivate(); };
  onCloseQuery = [this](bool& c) {
    try {
      FormCloseQuery(c);
    } catch (const db::DbError&) {
      if (!sessaoPerdida()) throw;
      c = true;  // nothing can be written any more: the editor closes (FormClose says why)
    }
  };
  onClose = [this](CloseAction& a) { FormClose(a); };
  onDestroy = [this] { FormDestroy(); };

  pesquisa = [this](const QString& caption, const QString& sql, int result, int def, int op,
                    const db::ParamValues& params) -> db::Value {
    auto dialogo = std::make_unique<forms::TF_PesquisaGlobal5>(this);
    dialogo->setWindowTitle(caption);
    return dialogo->Open(sql, result, def, op, forms::pgWordSearch, QString(), params);
  };
  FormCreate();
}

TF_DigitacaoPedidoDetalhe::~TF_DigitacaoPedidoDetalhe() {
  if (lista_ && ligouNewRecord_) lista_->MainTable.onNewRecord = std::move(anteriorNewRecord_);
  if (lista_ && lista_->editor == this) lista_->editor = nullptr;
  // The items hook into the datasets and controls below: they go first, not with the children.
  opcional(Itens.liberaItens);
  runDestroy();
  if (F_DigitacaoPedidoDetalhe == this) F_DigitacaoPedidoDetalhe = nullptr;
}

// ------------------------------------------------------------------ helpers

void TF_DigitacaoPedidoDetalhe::opcional(const Rotina& r) {
  if (r) r(*this);
}

void TF_DigitacaoPedidoDetalhe::exige(const Rotina& r, const char* nome) {
  if (!r) throw RotinaNaoDisponivel(nome);
  r(*this);
}

TF_DigitacaoPedido& TF_DigitacaoPedidoDetalhe::lista() const {
  if (!F_DigitacaoPedido) throw std::logic_error("F_DigitacaoPedido is not created");
  return *F_DigitacaoPedido;
}

db::Dataset& TF_DigitacaoPedidoDetalhe::pedido() const {
  if (MainTable) return *MainTable;
  return lista().MainTable;
}

db::Value TF_DigitacaoPedidoDetalhe::val(const char* nome) const {
  db::Field* f = pedido().findField(nome);
  return f ? f->value() : db::Value();
}

void TF_DigitacaoPedidoDetalhe::setVal(const char* nome, const db::Value& v) {
  if (db::Field* f = pedido().findField(nome)) f->setValue(v);
}

db::Value TF_DigitacaoPedidoDetalhe::par(const char* nome) const {
  if (!F_DigitacaoPedido || !F_DigitacaoPedido->Q_Parametros.active()) return db::Value();
  db::Field* f = F_DigitacaoPedido->Q_Parametros.findField(nome);
  return f ? f->value() : db::Value();
}

QString TF_DigitacaoPedidoDetalhe::origem() const { return F_DigitacaoPedido ? F_DigitacaoPedido->origem : QString(); }
bool TF_DigitacaoPedidoDetalhe::inserindo() const { return pedido().state() == db::DatasetState::Insert; }
bool TF_DigitacaoPedidoDetalhe::editando() const { return pedido().state() == db::DatasetState::Edit; }
bool TF_DigitacaoPedidoDetalhe::derivado() const { return !val("SEQUENCIAL_PEDIDO_ORIGEM").isNull(); }
bool TF_DigitacaoPedidoDetalhe::podeFocar(QWidget* w) const { return w && w->isEnabled() && w->isVisible(); }

void TF_DigitacaoPedidoDetalhe::setCampoHabilitado(QWidget* campo, QWidget* botao, bool on) {
  if (campo) {
    campo->setEnabled(on);
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, on ? QColor(Qt::white) : forms::corSomenteLeitura());
    campo->setPalette(p);
  }
  if (botao) botao->setEnabled(on);
}

// ------------------------------------------------------------------ life cycle

void TF_DigitacaoPedidoDetalhe::FormCreate() {
  FConsultaRomaneio = false;
  FEdicaoDoRomaneio = false;
  v_gerado_automatico_ordem_transferencia = false;
  forms::TF_DetailGrid5::FormCreate();
  promocional_ate = especial_ate = financeiro_ate = 0;
  CriaLiberacaoPreco(*this);
}

void TF_DigitacaoPedidoDetalhe::FormDestroy() { LiberaLiberacaoPreco(*this); }

// A lost session never keeps the editor open: nothing can be written any more, so the user is
// told why and the editor closes without its checks. Any other refusal keeps it, as always.
bool TF_DigitacaoPedidoDetalhe::sessaoPerdida() {
  try {
    db::scalar("SELECT 1 FROM DUAL");
    return false;
  } catch (...) {
    return true;
  }
}

void TF_DigitacaoPedidoDetalhe::FormClose(CloseAction& action) {
  try {
    if (exibeMensagem) forms::TF_DetailGrid5::FormClose(action);
    if (action == CloseAction::None) return;
    opcional(Cabecalho.ValidaFecharAutomatico);
  } catch (const db::DbError&) {
    if (!sessaoPerdida()) throw;
    ui::handleError(std::current_exception());
    if (pedido().isEditing()) pedido().cancel();
  }
  const QString o = origem();
  if (o == "CA") {
    sair = true;
    for (QWidget* w : {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(b_representante),
                       static_cast<QWidget*>(DBEdit4), static_cast<QWidget*>(B_Cliente)})
      w->setEnabled(true);
  } else if (o == "BO") {
    sair = true;
  } else {
    setModalResult(ui::mrCancel);
  }
}

void TF_DigitacaoPedidoDetalhe::B_SairClick() {
  GravandoPedido = false;
  sair = true;
  forms::TF_DetailGrid5::B_SairClick();
}

void TF_DigitacaoPedidoDetalhe::B_NovoClick() {
  for (QWidget* w : {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(b_representante),
                     static_cast<QWidget*>(DBEdit4), static_cast<QWidget*>(B_Cliente)})
    w->setEnabled(true);
  GravandoPedido = true;
  try {
    opcional(Cabecalho.validaValorMinimoEspecie);
    opcional(Cabecalho.validaPedidoCliente);
  } catch (...) {
    GravandoPedido = false;
    throw;
  }
  lista().altera = false;
  if (!Panel_EquipeVenda->isHidden()) dbEquipeVenda->setFocus();
  else DBEdit1->setFocus();
  realiza_consulta = (!Q_Item_Pedido.active() || Q_Item_Pedido.isEmpty()) ? 1 : 0;
  opcional(Cabecalho.atualizaBotaoFechar);
  opcional(Cabecalho.ValidaFecharAutomatico);
  if (val("SEQUENCIAL_ROMANEIO").isNull() &&
      ui::prompts().message(ui::MsgKind::Confirmation, QStringLiteral("Fechar o pedido?"), ui::MsgButtons::YesNo) ==
          ui::mrYes) {
    // the card link is created inside the close, once the server accepted the order
    exige(Cabecalho.validaFechamentoPedido, "validaFechamentoPedido");
  }
  forms::TF_DetailGrid5::B_NovoClick();
  realiza_consulta = 1;
  GravandoPedido = false;
  lista().novo = true;
  lista().altera = false;
  vExecutouAtualizacaoLimiteCredCliente = false;
}

void TF_DigitacaoPedidoDetalhe::habilitaDataEntrega() {
  OstrelDBDateTimeEdit1->setEnabled(CheckBox1->isChecked());
  if (!CheckBox1->isChecked() && pedido().isEditing()) setVal("DATA_ENTREGA", db::Value());
}

void TF_DigitacaoPedidoDetalhe::CheckBox1Click() {
  habilitaDataEntrega();
  atualizaCreditoCliente();
}

void TF_DigitacaoPedidoDetalhe::DBEdit12Exit() {
  if (!pedidoDerivadoSemNotaAutorizada() || val("PEDIDO_CLIENTE").isNull()) return;
  // The number goes as text: it may hold letters ("S/N") and up to 15 characters.
  db::exec(
      "update varno_ven.pedido\n"
      "set PEDIDO_CLIENTE = :PEDIDO_CLIENTE\n"
      "where sequencial_pedido = :sequencial_pedido",
      {{"PEDIDO_CLIENTE", db::Value(val("PEDIDO_CLIENTE").asString())},
       {"sequencial_pedido", val("SEQUENCIAL_PEDIDO")}});
}

bool TF_DigitacaoPedidoDetalhe::ValidaTabelaPreco() {
  const db::Value v = common::RetornaConfiguracao("UTILIZA_TABELA_PRECO");
  try {
    if (v.isNull()) return false;
    return v.asFloat() == 1;
  } catch (...) {
    return false;
  }
}

// ------------------------------------------------------------------ show set-up

void TF_DigitacaoPedidoDetalhe::FormShow() {
  TF_DigitacaoPedido& l = lista();
  db::Dataset& p = pedido();
  // The list created hidden by a manifest has not read the company's parameters yet.
  if (!l.Q_Parametros.active() ||
      l.Q_Parametros.paramByName("CODIGO_EMPRESA").asFloat() != val("CODIGO_EMPRESA").asFloat()) {
    l.Q_Parametros.close();
    l.Q_Parametros.paramByName("CODIGO_EMPRESA").setValue(db::Value(val("CODIGO_EMPRESA").asFloat()));
    l.Q_Parametros.open();
  }
  // 1-4
  forms::TF_DetailGrid5::FormShow();
  OnCommit = [this](bool exclusao) {
    if (exclusao) return;
    if (Cabecalho.gravaObservacoesPedido) Cabecalho.gravaObservacoesPedido(*this);
    else if (F_DigitacaoPedido && F_DigitacaoPedido->Q_Observacoes.state() == db::DatasetState::Edit)
      F_DigitacaoPedido->Q_Observacoes.post();
  };
  const bool multiTabela = common::RetornaConfiguracao("MULTI_TABELA_APP_PEDIDO").asFloat() == 1;
  l.Q_Observacoes.close();
  if (l.Q_Observacoes.params().find("SEQUENCIAL_PEDIDO"))
    l.Q_Observacoes.paramByName("SEQUENCIAL_PEDIDO").setValue(val("SEQUENCIAL_PEDIDO"));
  l.Q_Observacoes.open();
  if (!l.Q_Observacoes.isEmpty() && l.Q_Observacoes.state() != db::DatasetState::Edit) l.Q_Observacoes.edit();
  // 5-6
  opcional(Cabecalho.ValidaIndiceDolar);
  vExigeInfPedidoCompraXML = 0;
  vExigeInfQtdeAuxiliar = 0;
  GravandoPedido = false;
  permiteFechar = true;
  exibeMensagem = true;
  const QString tipoQtde = txt(val("TIPO_QTDE_NEGOCIADA"));
  const double variacao = val("VARIACAO_UNIDADE_VENDIDA").asFloat();
  l.vExibirQtdeNegociadaMixProduto = tipoQtde == "P" && variacao == 1;
  l.vQtdeNegociadaPorItem = tipoQtde == "I" && variacao == 1;
  // 7
  if (!inserindo()) {
    const db::Value uf = db::scalar("Select c.uf from varno_fin.cliente c\nwhere c.codigo_cliente = :p_codigo_cliente",
                                    {{"p_codigo_cliente", val("CODIGO_CLIENTE")}});
    vUf_Cliente = txt(uf);
    PageControl1->setTabVisible(PageControl1->indexOf(Tab_Exp), vUf_Cliente == "EX");
  }
  opcional(Cabecalho.configuraAbasCategoria);
  // 9
  if (Itens.escolheAtualizacaoItens)
    Itens.escolheAtualizacaoItens(*this, par("ALTERA_COMISSAO_ITEM_PEDIDO").asFloat() != 0);
  // 10-11
  const bool corte = par("CORTE_AUTOMATICO_PEDIDO").asFloat() != 0;
  btnListaCortesProdutos->setEnabled(corte);
  btnListaCortesProdutos->setVisible(corte);
  btnCortarProdutoPedido->setEnabled(corte);
  btnCortarProdutoPedido->setVisible(corte);
  PopupMenu5->actions().at(4)->setVisible(corte);
  PopupMenu5->actions().at(5)->setVisible(corte);
  const int obsCorpo = static_cast<int>(par("PED_EXIBIR_OBS_CORPO").asInteger());
  const int obsFat = static_cast<int>(par("PED_EXIBIR_OBS_FATURAMENTO").asInteger());
  gbObservacaoCorpoNota->setVisible(obsCorpo == 1);
  gbObservacaoFaturamento->setVisible(obsFat == 1);
  // Parameters other than 0 and 1 must not leave the panel without columns.
  const int colunas = std::max(1, (obsCorpo == 1 ? 1 : 0) + (obsFat == 1 ? 1 : 0) + 2);
  const int largura = pnObervacao->width() / colunas;
  for (QGroupBox* g : {gbObservacaoPedido, gbObservacaoExpedicao, gbObservacaoCorpoNota, gbObservacaoFaturamento})
    g->setFixedWidth(largura);
  // 12-15
  const db::Value empresa = val("CODIGO_EMPRESA");
  vFiltroCategoriaVenda = static_cast<int>(
      common::RetornaValorCampo("VARNO_VEN.PARAMETROS", "FILTRO_CATEGORIA_PEDIDO", "CODIGO_EMPRESA", "", empresa)
          .asInteger());
  vFiltro_digitacao_pedido = txt(
      common::RetornaValorCampo("VARNO_VEN.PARAMETROS", "FILTRO_DIGITACAO_PEDIDO", "CODIGO_EMPRESA", "", empresa));
  vCota_Estoque_Segmentar = txt(
      common::RetornaValorCampo("VARNO_VEN.PARAMETROS", "COTA_ESTOQUE_SEGMENTAR", "CODIGO_EMPRESA", "", empresa));
  Panel_EquipeVenda->setVisible(vFiltro_digitacao_pedido == "E");
  FirstTabField = vFiltro_digitacao_pedido == "E" ? static_cast<QWidget*>(dbEquipeVenda) : DBEdit1;
  limite_itens_pedido = static_cast<int>(common::RetornaConfiguracao("LIMITE_ITENS_PEDIDO").asInteger());
  pnlNumeroReservado->hide();
  vUtilizaReplicacaoDados = common::RetornaConfiguracao("UTILIZA_REPLICACAO_DADOS");
  if (vUtilizaReplicacaoDados.isNull()) vUtilizaReplicacaoDados = db::Value(0);
  vUtilizaLimiteCreditoRpl = par("UTILIZA_LIMITE_CREDITO_RPL");
  vcodClienteAntigo = val("CODIGO_ENTIDADE_CLIENTE").asFloat();
  v_UF_Cliente = txt(val("UF"));
  pnlOrdem->setVisible(l.vGerarRomaneioPedido == 0);
  // 16-17
  modifica_item = inseriu = false;
  Agente_OK = Cliente_OK = Categoria_OK = TabelaPreco_OK = CondicaoPagamento_OK = EspeciePagamento_OK = Secao_OK =
      false;
  NotaDevolucao_Ok = QuantidadePrevista_OK = true;
  DataEntrega_OK = par("LAYOUT_EXPORTACAO_DADOS").asFloat() != 3;
  setCampoHabilitado(DBEdit3, B_Categoria, txt(val("SITUACAO")) != "F" && !derivado());
  Panel_Secao->hide();
  // 18-21
  if (editando()) {
    opcional(Cabecalho.Visualiza_Descontos);
    vExigeInfQtdeAuxiliar = static_cast<int>(val("INFORMAR_QTDE_AUX_MOV_ESTOQUE").asInteger());
    opcional(Cabecalho.exibeNumeracaoReservada);
    Q_Cliente.close();
    Q_Cliente.paramByName("CODIGO_ENTIDADE").setValue(val("CODIGO_ENTIDADE_CLIENTE"));
    Q_Cliente.paramByName("CODIGO_EMPRESA").setValue(empresa);
    Q_Cliente.open();
    Label20->setText(txt(Q_Cliente.fieldByName("TIPO_LIMITE_PEDIDO").value()) == "D"
                         ? QStringLiteral("Limite p/ Dia")
                         : QStringLiteral("Limite p/ Pedido"));
    exibeLimitesRede();
  } else {
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet1), false);
    PageControl1->setTabVisible(PageControl1->indexOf(tabRemessaContaOrdem), false);
  }
  abreLocalEntrega();
  vExecutouAtualizacaoLimiteCredCliente = false;
  atualizaCreditoCliente();
  Q_Item_Pedido.close();
  Q_Item_Pedido.paramByName("SEQUENCIAL_PEDIDO").setValue(val("SEQUENCIAL_PEDIDO"));
  Q_Item_Pedido.open();
  Q_Peso.close();
  Q_Peso.paramByName("SEQUENCIAL_PEDIDO").setValue(val("SEQUENCIAL_PEDIDO"));
  Q_Peso.open();
  sair = false;
  // 22-25
  if (editando()) {
    const bool tem = db::withQuery([&](db::Query& q) {
      q.sql().setText(kEspeciesCliente);
      q.paramByName("CLIENTE").setValue(val("CODIGO_CLIENTE"));
      q.paramByName("SEQUENCIAL_CONDICAO_PAGAMENTO").setValue(val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat());
      q.open();
      return !q.isEmpty();
    });
    especie_pagamento_cliente = tem ? 1 : 0;
  }
  CheckBox1->setChecked(!val("DATA_ENTREGA").isNull());
  habilitaDataEntrega();
  btnHabilitaPedido->setEnabled(txt(val("SITUACAO_SINTEGRA")) == "N");
  txtSituacaoConsultaSefaz->setText(txt(val("DESCRICAO_SITUACAO_SINTEGRA")));
  bool frete = par("UTILIZA_FRETE_PEDIDO").asFloat() == 1;
  if (frete)
    frete = db::scalar("SELECT NVL(VISUALIZA_FRETE_PEDIDO, 0) FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = USER")
                .asFloat() == 1;
  chkCobrarFrete->setVisible(frete);
  lblValorFrete->setVisible(frete);
  edtValorFrete->setVisible(frete);
  // 26: item buttons
  const QString calculo = txt(common::RetornaConfiguracao("CALCULO_FATURAMENTO"));
  if (calculo != "METODO_C") {
    const QString o = origem();
    const bool faturado = txt(val("SITUACAO_PED")) == "Faturado";
    const bool refaturado = val("PEDIDO_REFATURADO").asFloat() == 1;
    const bool expedido = Q_Item_Pedido.active() && !Q_Item_Pedido.isEmpty() && Q_Item_Pedido.findField("EXPEDIDO")
                              ? Q_Item_Pedido.fieldByName("EXPEDIDO").asFloat() > 0
                              : false;
    auto abertoCA = [&] {
      B_Adiciona->setEnabled(true);
      B_Altera->setEnabled(true);
      B_Exclui->setEnabled(!expedido);
    };
    if (txt(common::RetornaConfiguracao("FORMA_FATURAMENTO")) == "R") {
      if (o == "BO" && !faturado) {
        B_Adiciona->setEnabled(false);
        B_Altera->setEnabled(true);
        B_Exclui->setEnabled(true);
      } else if (val("NUMERO_LACRE").isNull() && o == "CA") {
        abertoCA();
      } else if (val("MODO_EMBARQUE").asFloat() <= 0 || faturado || refaturado) {
        B_Adiciona->setEnabled(false);
        B_Exclui->setEnabled(false);
      } else {
        abertoCA();
      }
    } else {
      if (txt(val("CONDICAO_PEDIDO")) == "FATURADO" || (refaturado && o != "BO")) {
        B_Adiciona->setEnabled(false);
        B_Exclui->setEnabled(false);
      } else if (o == "CA") {
        abertoCA();
      } else if (o == "BO") {
        B_Adiciona->setEnabled(false);
        B_Altera->setEnabled(true);
        B_Exclui->setEnabled(true);
      } else {
        B_Adiciona->setEnabled(false);
        B_Exclui->setEnabled(false);
      }
    }
  }
  // 27: the user's agent row
  const QString condicao = txt(val("CONDICAO_PEDIDO"));
  const bool fechadaOuCancelada =
      condicao == "FATURADO" || condicao == "CANCELADO" || val("PEDIDO_REFATURADO").asFloat() == 1;
  struct Agente {
    db::Value entidade, representante, tipo, fantasia, vendaPadrao;
  };
  const std::optional<Agente> ag = db::withQuery([](db::Query& q) -> std::optional<Agente> {
    q.sql().setText(
        "SELECT e.codigo_entidade, r.codigo_representante, r.tipo_agente, e.fantasia, r.venda_padrao\n"
        "  FROM VARNO_FIN.REPRESENTANTE r, VARNO_VEN.ENTIDADE e, VARNO_RH.FUNCIONARIO f\n"
        " WHERE r.id_entidade = e.id_entidade\n"
        "   AND f.id_entidade = e.id_entidade\n"
        "   AND f.username = USER");
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return Agente{q.field(0).value(), q.field(1).value(), q.field(2).value(), q.field(3).value(), q.field(4).value()};
  });
  vRepresentanteDigitando = ag.has_value();
  vCodigoRepresentanteConectado = 0;
  vTipoRepresentante.clear();
  const bool porEquipe = vFiltro_digitacao_pedido == "E";
  if (ag) {
    vCodigoRepresentanteConectado = ag->entidade.asFloat();
    vTipoRepresentante = txt(ag->tipo);
    if (inserindo()) {
      setVal("CODIGO_ENTIDADE_REPRESENTANTE", ag->entidade);
      setVal("CODIGO_REPRESENTANTE", ag->representante);
      setVal("NOME_FANTASIA_REPRESENTANTE", ag->fantasia);
      setVal("FORMA_PEDIDO", ag->vendaPadrao);
      if (txt(val("CODIGO_EQUIPE_VENDA")).isEmpty() && porEquipe) {
        setVal("CODIGO_EQUIPE_VENDA", db::Value(equipeVendaUsuario(*this, ag->representante.asFloat()).toStdString()));
        opcional(Cabecalho.dbEquipeVendaExit);
      }
    }
    if (porEquipe && !fechadaOuCancelada) {
      const bool sg = vTipoRepresentante == "S" || vTipoRepresentante == "G";
      DBEdit1->setReadOnly(!sg);
      setCampoHabilitado(nullptr, b_representante, sg);
    }
  } else {
    if (inserindo()) {
      setVal("CODIGO_ENTIDADE_REPRESENTANTE", db::Value());
      setVal("NOME_FANTASIA_REPRESENTANTE", db::Value(""));
      setVal("CODIGO_REPRESENTANTE", db::Value());
      setVal("FORMA_PEDIDO", db::Value(""));
    }
    if (!fechadaOuCancelada) {
      DBEdit1->setReadOnly(false);
      b_representante->setEnabled(true);
    }
  }
  // 28-31
  PageControl1->setTabVisible(PageControl1->indexOf(TabFretes), true);
  if (editando()) {
    setCampoHabilitado(DBEdit1, b_representante, false);
    setCampoHabilitado(DBEdit4, B_Cliente, false);
  } else {
    setCampoHabilitado(DBEdit1, nullptr, true);
    b_representante->setEnabled(!(porEquipe && vRepresentanteDigitando) || vTipoRepresentante == "S" ||
                                vTipoRepresentante == "G");
    setCampoHabilitado(DBEdit4, B_Cliente, true);
  }
  B_Altera->setEnabled(true);
  const bool bo = origem() == "BO";
  gbAdicionaItensBO->setVisible(bo);
  PopupMenu5->actions().at(7)->setVisible(bo);
  PopupMenu5->actions().at(8)->setVisible(bo);
  forms::HabilitaComponentes(gbAdicionaItensBO,
                             bo && p.isEditing() && txt(val("SITUACAO_PED")) != "Faturado");
  // 32-34
  try {
    gbConsultaSefaz->setVisible(ativaConsultaSEFAZ(val("SEQUENCIAL_CATEGORIA_PEDIDO").asFloat()));
  } catch (...) {
    gbConsultaSefaz->setVisible(false);
  }
  ajustaPainelSituacaoCliente();
  if (Q_Item_Pedido.active()) Q_Item_Pedido.first();
  v_codigo_pais_empresa = common::RetornaConfiguracao("CODIGO_PAIS_EMPRESA").asFloat();
  v_total_itens_nota = common::RetornaConfiguracao("TOTAL_ITENS_NOTA").asFloat();
  if (editando() && !val("NOTA_DEVOLUCAO").isNull()) {
    pnlNotaDevolucao->show();
    NotaDevolucao_Ok = false;
  } else {
    pnlNotaDevolucao->hide();
    NotaDevolucao_Ok = true;
  }
  // 35: view only
  aplicaSomenteVisualizacao();
  opcional(Cabecalho.verificaOrdemTransferencia);
  opcional(Cabecalho.bloqueiaPedidoOrdemTransferencia);
  opcional(Cabecalho.atualizaBotaoFechar);
  // 37-40
  vPERMITE_LIBERAR_PRECO_VENDA =
      db::scalar("SELECT NVL(PERMITE_LIBERAR_PRECO_VENDA,0) FROM VARNO_RH.FUNCIONARIO WHERE USERNAME = :USUARIO",
                 {{"USUARIO", db::Value(common::RetornaUsuario())}})
          .asFloat() == 1;
  btnLiberarPrecoVenda->setEnabled(B_FecharPedido->text() == "&Fechar" && !derivado());
  btnLiberarPrecoVenda->setVisible(vPERMITE_LIBERAR_PRECO_VENDA);
  opcional(Itens.atualizaPrecoMinimoItens);
  // 2 (here, once the item grid has its columns): each item's own price table shows only where
  // items carry one
  for (const char* campo : {"NUMERO_TABELA", "DESCRICAO_TABELA"}) {
    const int i = cxGridItens->columnOf(QString::fromUtf8(campo));
    if (i < 0) continue;
    ui::GridColumn c = cxGridItens->column(i);
    c.visible = multiTabela;
    cxGridItens->setColumn(i, c);
  }
  if (val("DISTRIBUICAO_REDE").asFloat() == 1) {
    Q_ItemDistribuicaoRede.close();
    Q_ItemDistribuicaoRede.paramByName("SEQUENCIAL_PEDIDO").setValue(val("SEQUENCIAL_PEDIDO"));
    Q_ItemDistribuicaoRede.open();
    PageControl1->setTabVisible(PageControl1->indexOf(tabDistribuicaoRede), true);
  } else {
    PageControl1->setTabVisible(PageControl1->indexOf(tabDistribuicaoRede), false);
  }
  // 41
  aplicaSituacaoPedido();
  atualizaCorSituacaoPedido();
  buscaModalidadeFretePadrao();
  dblkModalidadeFreteCloseUp();
  ajustaAlturaCabecalho();
  // 42
  ajustaBotaoSolicitaCredito();
  // 43-48
  if (par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() == 1) setCampoHabilitado(DBEdit11, B_EspeciePagamento, false);
  if (pedidoDerivadoSemNotaAutorizada()) {
    DBEdit12->setReadOnly(false);
    DBEdit12->setEnabled(true);
  }
  if (PageControl1->isTabVisible(PageControl1->indexOf(Tab_LocalEntrega))) PageControl1->setCurrentWidget(Tab_LocalEntrega);
  PageControl1->setCurrentWidget(Tab_Produto);
  pnlSituacaoPagamento->setVisible(txt(val("TIPO_ESPECIE_COBRANCA")) == "CT");
  ajustaPainelSituacaoCliente();
  vValidarCotaEstoqueComercial = val("UTILIZA_COTA_ESTOQUE").asFloat() == 1;
  PgC_LocalEntrega->setCurrentWidget(TbS_Local);
  PgC_LocalEntrega->setTabVisible(PgC_LocalEntrega->indexOf(TbS_HistoricoReentrega), false);
  if (val("REENTREGA").asFloat() == 1) {
    Q_HistoricoReentrega.close();
    Q_HistoricoReentrega.paramByName("SEQUENCIAL_PEDIDO").setValue(val("SEQUENCIAL_PEDIDO"));
    Q_HistoricoReentrega.open();
    if (!Q_HistoricoReentrega.isEmpty()) {
      PgC_LocalEntrega->setTabVisible(PgC_LocalEntrega->indexOf(TbS_HistoricoReentrega), true);
      cxGrid_HistoricoReentrega->setEnabled(true);
    }
  }
  // The state passes above may enable controls again: a view-only order stays view-only.
  aplicaSomenteVisualizacao();
}

void TF_DigitacaoPedidoDetalhe::aplicaSomenteVisualizacao() {
  if (!VisualizaPedido && origem() != "CO") return;
  B_Sair->setEnabled(true);
  for (QWidget* w : {static_cast<QWidget*>(B_Grava), static_cast<QWidget*>(B_Novo),
                     static_cast<QWidget*>(B_Adiciona), static_cast<QWidget*>(B_Exclui)})
    w->setEnabled(false);
  for (QAction* a : {Novo1, Grava1, Adiciona2, Exclui2}) a->setEnabled(false);
}

void TF_DigitacaoPedidoDetalhe::abreLocalEntrega() {
  const bool principal = val("SEQUENCIAL_LOCAL_ENTREGA").isNull();
  Q_LocalEntrega.close();
  Q_LocalEntrega.paramByName("CODIGO_CLIENTE").setValue(val("CODIGO_CLIENTE"));
  Q_LocalEntrega.paramByName("SEQUENCIAL_LOCAL_ENTREGA").setValue(db::Value(0));
  Q_LocalEntrega.paramByName("LOCAL_ENTREGA").setValue(db::Value(principal ? 0 : 1));
  Q_LocalEntrega.open();
  check_enderecoprincipal->setChecked(principal);
  check_outro->setChecked(!principal);
  const bool tem = !Q_LocalEntrega.isEmpty();
  auto campo = [&](const char* n) { return tem ? txt(Q_LocalEntrega.fieldByName(n).value()) : QString(); };
  lb_bairro_local_entrega->setText(campo("BAIRRO_LOCAL_ENTREGA"));
  lb_cidade_local_entrega->setText(campo("CIDADE_LOCAL_ENTREGA"));
  lb_cep_local_entrega->setText(campo("CEP_LOCAL_ENTREGA"));
  lb_uf_local_entrega->setText(campo("UF_LOCAL_ENTREGA"));
}

// ------------------------------------------------------------------ state

void TF_DigitacaoPedidoDetalhe::habilitaTudo(bool on) {
  forms::HabilitaComponentes(this, on);
  // the walker does not go into tab pages
  for (QTabWidget* pc : {PageControl1, PgC_LocalEntrega})
    for (int i = 0; i < pc->count(); ++i) forms::HabilitaComponentes(pc->widget(i), on);
}

void TF_DigitacaoPedidoDetalhe::somenteLeituraTotal() {
  habilitaTudo(false);
  B_Sair->setEnabled(true);
  btnSituacaoPagamento->setEnabled(true);
}

void TF_DigitacaoPedidoDetalhe::aplicaSituacaoPedido() {
  try {
    const QString o = origem();
    if (o != "CA" && o != "BO") {
      somenteLeituraTotal();
      return;
    }
    const QString condicao = txt(val("CONDICAO_PEDIDO"));
    const bool fechado = val("FECHADO").asFloat() == 1;
    const bool distribuicao = val("DISTRIBUICAO_REDE").asFloat() == 1;
    if (!fechado && condicao != "FATURADO" && condicao != "CANCELADO" &&
        (val("PEDIDO_REFATURADO").asFloat() != 1 || o == "BO")) {
      B_FecharPedido->setText(QStringLiteral("&Fechar"));
      if (!derivado()) {
        habilitaTudo(true);
        // an existing order keeps its agent and customer
        if (editando()) {
          setCampoHabilitado(DBEdit1, b_representante, false);
          setCampoHabilitado(DBEdit4, B_Cliente, false);
        }
      }
      if (derivado()) ckbDistribuicaoRede->setEnabled(false);
      else
        ckbDistribuicaoRede->setEnabled(!Q_Cliente.active() ||
                                        !Q_Cliente.fieldByName("CGC_MATRIZ").isNull());
      setCampoHabilitado(DBEdit9, b_secao, inserindo());
      setCampoHabilitado(DBEdit5, B_TabelaPreco, val("TABELA_CLIENTE").isNull() && inserindo());
      opcional(Cabecalho.HabilitaCondicaoPagamento);
      const bool temItens = Q_Item_Pedido.active() && !Q_Item_Pedido.isEmpty();
      setCampoHabilitado(DBEdit5, B_TabelaPreco, !temItens);
      if (distribuicao) cxGridDistribuicaoRede->setEnabled(true);
    } else {
      if (fechado) {
        B_FecharPedido->setText(QStringLiteral("&Reabrir"));
        habilitaTudo(false);
        cxGridItens->setEnabled(true);
        btnSituacaoPagamento->setEnabled(true);
      }
      B_Sair->setEnabled(true);
      if (condicao == "CANCELADO" && !distribuicao) B_FecharPedido->setEnabled(false);
      else B_FecharPedido->setEnabled(condicao != "FATURADO");
      exibeMensagem = false;
      const bool denegada = db::scalar(
                                "SELECT COUNT(1) FROM VARNO_MAT.NOTA_SAIDA NS, VARNO_NFE.NOTA_FISCAL NF\n"
                                " WHERE NS.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
                                "   AND NF.SEQUENCIAL_NOTA = NS.SEQUENCIAL_NOTA\n"
                                "   AND NF.SITUACAO = 'D'",
                                {{"SEQUENCIAL_PEDIDO", val("SEQUENCIAL_PEDIDO")}})
                                .asFloat() > 0;
      if (denegada) {
        DBMemo5->setReadOnly(false);
        DBMemo5->setEnabled(true);
        B_Grava->setEnabled(true);
        exibeMensagem = true;
      }
      if (distribuicao) cxGridDistribuicaoRede->setEnabled(false);
      opcional(Itens.Q_Item_PedidoAfterScroll);
    }
    // 4: collection species
    if (!val("ID_ESPECIE_COBRANCA").isNull() && val("FECHADO").asFloat() == 0) {
      contaEspeciesCliente();
      if (especie_pagamento_cliente != 1 && !derivado())
        setCampoHabilitado(DBEdit11, B_EspeciePagamento, par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() == 0);
      else
        setCampoHabilitado(DBEdit11, B_EspeciePagamento, false);
    }
    // 5: derived order
    if (derivado()) {
      B_FecharPedido->setEnabled(false);
      if (condicao != "FATURADO") {
        CheckBox1->setChecked(!val("DATA_ENTREGA").isNull());
        pnlDataEntrega->setEnabled(true);
        CheckBox1->setEnabled(true);
        OstrelDBDateTimeEdit1->setEnabled(true);
      }
    }
  } catch (const std::exception&) {
    // The state pass reports nothing; a pass that could not decide leaves nothing editable.
    somenteLeituraTotal();
  }
}

void TF_DigitacaoPedidoDetalhe::contaEspeciesCliente() {
  especie_pagamento_cliente = static_cast<int>(
      db::scalar("SELECT COUNT(DISTINCT EC.ID_ESPECIE_COBRANCA) FROM VARNO_FIN.ESPECIE_COBRANCA_CLIENTE EC\n"
                 " WHERE EC.CODIGO_CLIENTE = :CLIENTE\n"
                 "   AND VARNO_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(EC.ID_ESPECIE_COBRANCA, "
                 ":SEQUENCIAL_CONDICAO_PAGAMENTO) = 1",
                 {{"CLIENTE", val("CODIGO_CLIENTE")},
                  {"SEQUENCIAL_CONDICAO_PAGAMENTO", db::Value(val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat())}})
          .asInteger());
}

void TF_DigitacaoPedidoDetalhe::atualizaSituacao() {
  Q_BuscaSituacao.close();
  Q_BuscaSituacao.paramByName("SEQUENCIAL_PEDIDO").setValue(val("SEQUENCIAL_PEDIDO"));
  Q_BuscaSituacao.open();
  if (pedido().isEditing() && !Q_BuscaSituacao.isEmpty()) {
    setVal("SITUACAO_PED", Q_BuscaSituacao.fieldByName("SITUACAO_PED").value());
    setVal("CONDICAO_PEDIDO", Q_BuscaSituacao.fieldByName("CONDICAO_PEDIDO").value());
  }
  atualizaCorSituacaoPedido();
  aplicaSituacaoPedido();
}

void TF_DigitacaoPedidoDetalhe::atualizaCorSituacaoPedido() {
  if (auto cor = CorSituacaoPedido(txt(val("SITUACAO_PED")))) {
    QPalette p = txtSituacaoPedido->palette();
    p.setColor(QPalette::WindowText, *cor);
    txtSituacaoPedido->setPalette(p);
  }
}

bool TF_DigitacaoPedidoDetalhe::ativaConsultaSEFAZ(double categoriaPedido) {
  if (categoriaPedido == 0) return true;
  return db::scalar("SELECT NVL(CONSULTA_SIT_CLIENTE_SEFAZ, 1) FROM VARNO_VEN.CATEGORIA_PEDIDO\n"
                    " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA",
                    {{"CATEGORIA", db::Value(categoriaPedido)}})
             .asFloat() == 1;
}

double TF_DigitacaoPedidoDetalhe::buscaEspecieCobrancaPadrao(double codigoEmpresa, double codigoCliente,
                                                             double codigoCategoria, double sequencialCondicao) {
  double r = db::withQuery([&](db::Query& q) {
    q.sql().setText(kEspeciesCliente);
    q.paramByName("CLIENTE").setValue(codigoCliente);
    q.paramByName("SEQUENCIAL_CONDICAO_PAGAMENTO").setValue(sequencialCondicao);
    q.open();
    return q.isEmpty() ? 0.0 : q.fieldByName("ID_ESPECIE_COBRANCA").asFloat();
  });
  if (r == 0)
    r = db::scalar(
            "SELECT NVL(ID_ESPECIE_COBRANCA, 0) FROM\n"
            " (SELECT P.ID_ESPECIE_COBRANCA FROM VARNO_VEN.PEDIDO P\n"
            "   WHERE P.CODIGO_CLIENTE = :CLIENTE AND P.SITUACAO = 'F'\n"
            "     AND P.SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA AND P.CODIGO_EMPRESA = :EMPRESA\n"
            "   ORDER BY P.DATA_CRIACAO DESC)\n"
            " WHERE ROWNUM = 1",
            {{"CLIENTE", db::Value(codigoCliente)},
             {"CATEGORIA", db::Value(codigoCategoria)},
             {"EMPRESA", db::Value(codigoEmpresa)}})
            .asFloat();
  if (r == 0) r = par("ID_ESPECIE_COBRANCA_PADRAO").asFloat();
  return r;
}

bool TF_DigitacaoPedidoDetalhe::pedidoDerivadoSemNotaAutorizada() {
  if (!derivado()) return false;
  return db::scalar("SELECT COUNT(1) FROM VARNO_MAT.NOTA_SAIDA NS, VARNO_NFE.NOTA_FISCAL NF\n"
                    " WHERE NS.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
                    "   AND NF.SEQUENCIAL_NOTA = NS.SEQUENCIAL_NOTA\n"
                    "   AND NF.TIPO_DOCUMENTO = 1 AND NF.SITUACAO = 'A'",
                    {{"SEQUENCIAL_PEDIDO", val("SEQUENCIAL_PEDIDO")}})
             .asFloat() == 0;
}

// ------------------------------------------------------------------ freight

void TF_DigitacaoPedidoDetalhe::buscaModalidadeFretePadrao() {
  Q_ModalidadePadrao.close();
  Q_ModalidadePadrao.paramByName("CODIGO_CLIENTE").setValue(val("CODIGO_CLIENTE"));
  Q_ModalidadePadrao.paramByName("CODIGO_EMPRESA").setValue(val("CODIGO_EMPRESA"));
  Q_ModalidadePadrao.open();
  dblkModalidadeFrete->reloadList();
  if (Q_ModalidadePadrao.isEmpty() || !inserindo()) return;
  Q_ModalidadePadrao.first();
  setVal("CODIGO_MODALIDADE_FRETE", Q_ModalidadePadrao.fieldByName("CODIGO_MODALIDADE_FRETE").value());
  dblkModalidadeFreteCloseUp();
  if (!(!chkCobrarFrete->isEnabled() && !chkCobrarFrete->canModify()))
    setVal("COBRAR_FRETE_VENDA",
           db::Value(Q_ModalidadePadrao.fieldByName("COBRAR_FRETE_VENDA").asFloat() == 1 ? 1 : 0));
}

void TF_DigitacaoPedidoDetalhe::dblkModalidadeFreteCloseUp() {
  const db::Value m = val("CODIGO_MODALIDADE_FRETE");
  const double mod = m.asFloat();
  if (!m.isNull() && mod != 0 && mod != 3) {
    chkCobrarFrete->setChecked(false);
    if (pedido().isEditing()) setVal("COBRAR_FRETE_VENDA", db::Value(0));
    chkCobrarFrete->setEnabled(false);
  } else if (val("FECHADO").asFloat() == 0) {
    chkCobrarFrete->setEnabled(true);
  }
  cxDBCheckBox1PropertiesChange();
}

void TF_DigitacaoPedidoDetalhe::cxDBCheckBox1PropertiesChange() {
  QPalette p = edtValorFrete->palette();
  if (val("COBRAR_FRETE_VENDA").asFloat() != 1) {
    edtValorFrete->setReadOnly(true);
    p.setColor(QPalette::Base, palette().color(QPalette::Button));
    if (pedido().isEditing() && val("VALOR_FRETE").asFloat() > 0) setVal("VALOR_FRETE", db::Value(0));
  } else if (val("FECHADO").asFloat() == 0) {
    edtValorFrete->setReadOnly(false);
    p.setColor(QPalette::Base, Qt::white);
  }
  edtValorFrete->setPalette(p);
}

// ------------------------------------------------------------------ other handlers

void TF_DigitacaoPedidoDetalhe::FormActivate() {
  forms::TF_DetailGrid5::FormActivate();
  if (inserindo() || DBEdit11->text().trimmed().isEmpty()) return;
  if (par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() != 0) return;
  const double cliente = val("CODIGO_CLIENTE").asFloat();
  const double especie = DBEdit11->text().toDouble();
  const bool temEspecies =
      db::scalar("SELECT COUNT(1) FROM VARNO_FIN.ESPECIE_COBRANCA_CLIENTE WHERE CODIGO_CLIENTE = :CLIENTE",
                 {{"CLIENTE", db::Value(cliente)}})
          .asFloat() > 0;
  bool ok;
  if (!temEspecies)
    ok = db::scalar("SELECT COUNT(1) FROM VARNO_FIN.ESPECIE_COBRANCA_REPRES\n"
                    " WHERE CODIGO_REPRESENTANTE = :REPRESENTANTE AND ID_ESPECIE_COBRANCA = :ESPECIE",
                    {{"REPRESENTANTE", val("CODIGO_REPRESENTANTE")}, {"ESPECIE", db::Value(especie)}})
             .asFloat() > 0;
  else
    ok = db::scalar("SELECT COUNT(1) FROM VARNO_FIN.ESPECIE_COBRANCA_CLIENTE\n"
                    " WHERE CODIGO_CLIENTE = :CLIENTE AND ID_ESPECIE_COBRANCA = :ESPECIE",
                    {{"CLIENTE", db::Value(cliente)}, {"ESPECIE", db::Value(especie)}})
             .asFloat() > 0;
  if (ok || origem() == "CO") return;  // a view-only order is never corrected here
  ui::prompts().error(QString::fromUtf8("Essa Espécie Cobrança não é autorizada para este Cliente!"));
  setCampoHabilitado(DBEdit11, B_EspeciePagamento, true);
  DBEdit11->setReadOnly(false);
  DBEdit11->setFocus();
  throw ui::Abort();
}

void TF_DigitacaoPedidoDetalhe::FormCloseQuery(bool& canClose) {
  sair = true;
  GravandoPedido = true;
  if (val("FECHADO").asFloat() == 1 || origem() == "CO") {
    canClose = origem() == "CO" || permiteFechar;
    return;
  }
  opcional(Cabecalho.validaValorMinimoEspecie);
  opcional(Cabecalho.validaPedidoCliente);
  if (origem() == "BO" && Q_Item_Pedido.active()) {
    if (Q_Item_Pedido.isEditing()) Q_Item_Pedido.cancel();
    for (Q_Item_Pedido.first(); !Q_Item_Pedido.eof(); Q_Item_Pedido.next()) {
      if (Q_Item_Pedido.fieldByName("VALOR_UNITARIO").asFloat() > 0) continue;
      if (ui::prompts().message(ui::MsgKind::Confirmation,
                                QString::fromUtf8("Há produto(s) com valor unitário zerado! Se abandonar a tela seu "
                                                  "pedido será excluído. Deseja continuar?"),
                                ui::MsgButtons::YesNo) != ui::mrYes) {
        canClose = false;
        return;
      }
      const db::Value chave = val("SEQUENCIAL_PEDIDO");
      db::exec(
          "BEGIN\n"
          "  DELETE FROM VARNO_VEN.BOLETIM_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
          "  DELETE FROM VARNO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
          "  DELETE FROM VARNO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO;\n"
          "  COMMIT;\n"
          "END;",
          {{"SEQUENCIAL_PEDIDO", chave}});
      exibeMensagem = false;
      break;
    }
  }
  canClose = permiteFechar;
}

void TF_DigitacaoPedidoDetalhe::PageControl1Change() {
  const bool semFaturamento = val("DATA_FATURAMENTO").isNull();
  DBMemo5->setEnabled(semFaturamento);
  DBMemo2->setEnabled(semFaturamento);
  QWidget* atual = PageControl1->currentWidget();
  if (atual == tabDistribuicaoRede) {
    exige(Itens.montaGridDistribuicaoRede, "montaGridDistribuicaoRede");
  } else if (atual == tabComissao) {
    Q_ItemComissao.close();
    Q_ItemComissao.paramByName("SEQUENCIAL_PEDIDO").setValue(val("SEQUENCIAL_PEDIDO"));
    Q_ItemComissao.open();
  }
}

void TF_DigitacaoPedidoDetalhe::Q_CategoriaAfterOpen(db::Dataset& d) {
  const bool tem = !d.isEmpty();
  vExigeInfQtdeAuxiliar = tem && F_DigitacaoPedido && F_DigitacaoPedido->vCalculoFaturamento == "METODO_M"
                              ? static_cast<int>(d.fieldByName("INFORMAR_QTDE_AUX_MOV_ESTOQUE").asInteger())
                              : 0;
  vValidarCotaEstoqueComercial = tem && d.fieldByName("UTILIZA_COTA_ESTOQUE").asFloat() == 1;
}

void TF_DigitacaoPedidoDetalhe::Q_ItemComissaoAfterOpen(db::Dataset& d) {
  for (const char* n : {"VALOR_BASE", "ALIQUOTA_COMISSAO", "VALOR_COMISSAO"})
    if (db::Field* f = d.findField(n)) f->setDisplayFormat("###,###0.00");
}

void TF_DigitacaoPedidoDetalhe::ajustaAlturaCabecalho() {
  int h = 0;
  for (QWidget* w : {static_cast<QWidget*>(Panel4), static_cast<QWidget*>(pnlNotaDevolucao),
                     static_cast<QWidget*>(pnlDataEntrega)})
    if (!w->isHidden()) h += w->sizeHint().height();
  Panel_Categoria_Tabela_Condi_Esp->setMinimumHeight(h);
  QCoreApplication::processEvents();
}

// ------------------------------------------------------------------ field rules

void TF_DigitacaoPedidoDetalhe::avancaSeCompleto() {
  if (!inserindo() || adiaAvanco_) return;
  if (!(Agente_OK && Cliente_OK && Categoria_OK && TabelaPreco_OK && CondicaoPagamento_OK && EspeciePagamento_OK &&
        NotaDevolucao_Ok && QuantidadePrevista_OK && DataEntrega_OK))
    return;
  abreEntradaItens();
}

// The header is complete: the item entry opens; a return bulletin's order also shows its
// bulletin tools.
void TF_DigitacaoPedidoDetalhe::abreEntradaItens() {
  B_Adiciona->click();
  if (origem() != "BO") return;
  gbAdicionaItensBO->show();
  PopupMenu5->actions().at(7)->setVisible(true);
  PopupMenu5->actions().at(8)->setVisible(true);
  forms::HabilitaComponentes(gbAdicionaItensBO, txt(val("SITUACAO_PED")) != "Faturado");
}

void TF_DigitacaoPedidoDetalhe::DBEdit11Exit() {
  db::Dataset& p = pedido();
  if (DBEdit11->text().trimmed().isEmpty()) {
    if (p.isEditing()) {
      setVal("DESCRICAO_ESPECIE_COBRANCA", db::Value(""));
      setVal("TIPO_ESPECIE_COBRANCA", db::Value(""));
      setVal("DESCR_VALOR_MIN_PARCELA", db::Value(""));
    }
    return;
  }
  const db::Value especie = val("ID_ESPECIE_COBRANCA");
  if (especie.isNull() || especie.asFloat() == 0 || !forms::DadosAlterados(&p)) return;
  const double condicao = val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat();
  if (condicao > 0) {
    const auto r = common::RetornaRegistro(
        "VARNO_FIN.ESPECIE_COBRANCA", "DESCRICAO, TIPO, VALIDA_MINIMO_PARCELAS, VALOR_MINIMO_PARCELA",
        "ID_ESPECIE_COBRANCA",
        "VARNO_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(ID_ESPECIE_COBRANCA, " +
            QString::number(condicao, 'f', 0).toStdString() + ") = 1",
        especie);
    if (!r) {
      setVal("DESCRICAO_ESPECIE_COBRANCA", db::Value(""));
      setVal("DESCR_VALOR_MIN_PARCELA", db::Value(""));
      avisa(ui::MsgKind::Warning,
            QString::fromUtf8("Essa Espécie Cobrança não localizada ou não permitida para a Condição de Pagamento!"));
    }
    const db::Params& reg = *r;
    setVal("DESCRICAO_ESPECIE_COBRANCA", reg.byName("DESCRICAO").value());
    setVal("TIPO_ESPECIE_COBRANCA", reg.byName("TIPO").value());
    if (reg.byName("VALIDA_MINIMO_PARCELAS").asString() == "1")
      setVal("DESCR_VALOR_MIN_PARCELA",
             db::Value(QLocale(QLocale::Portuguese, QLocale::Brazil)
                           .toString(reg.byName("VALOR_MINIMO_PARCELA").asFloat(), 'f', 2)
                           .toStdString()));
    else
      setVal("DESCR_VALOR_MIN_PARCELA", db::Value(std::string("Não há")));
  }
  if (par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() == 0) {
    if (especie_pagamento_cliente != 0) {
      if (db::scalar("SELECT COUNT(1) FROM VARNO_FIN.ESPECIE_COBRANCA_CLIENTE\n"
                     " WHERE ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA AND CODIGO_CLIENTE = :CLIENTE",
                     {{"ID_ESPECIE_COBRANCA", especie}, {"CLIENTE", val("CODIGO_CLIENTE")}})
              .asFloat() == 0)
        avisa(ui::MsgKind::Warning, QString::fromUtf8("Essa Espécie Cobrança não é autorizada para este Cliente!"));
    } else if (db::scalar("SELECT COUNT(1) FROM VARNO_FIN.ESPECIE_COBRANCA_REPRES\n"
                          " WHERE ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA AND CODIGO_REPRESENTANTE = :REPRESENTANTE",
                          {{"ID_ESPECIE_COBRANCA", especie}, {"REPRESENTANTE", val("CODIGO_REPRESENTANTE")}})
                   .asFloat() == 0) {
      avisa(ui::MsgKind::Warning, QString::fromUtf8("Essa Espécie Cobrança não é deste Representante!"));
    }
  }
  EspeciePagamento_OK = true;
  const bool cartao = txt(val("TIPO_ESPECIE_COBRANCA")) == "CT";
  pnlSituacaoPagamento->setVisible(cartao);
  if (cartao && p.isEditing() && val("DESCRICAO_CARTAO_SITUACAO").isNull())
    setVal("DESCRICAO_CARTAO_SITUACAO", db::Value(std::string("Aguardando geração do link.")));
  ajustaPainelSituacaoCliente();
  avancaSeCompleto();
  if (podeFocar(CheckBox1)) CheckBox1->setFocus();
}

void TF_DigitacaoPedidoDetalhe::DBEdit1Exit() {
  db::Dataset& p = pedido();
  const db::Value agente = val("CODIGO_ENTIDADE_REPRESENTANTE");
  const bool comAgente = !agente.isNull() && agente.asFloat() != 0;
  if (comAgente && forms::DadosAlterados(&p) && !sair && vFiltro_digitacao_pedido == "R") {
    // the agent serves the order's region (or some region) that the user may work with
    const double regiao = val("SEQUENCIAL_REGIAO_VENDA").asFloat();
    const bool todas = F_DigitacaoPedido && F_DigitacaoPedido->Q_VerificaPermissao.active() &&
                       !F_DigitacaoPedido->Q_VerificaPermissao.isEmpty() &&
                       F_DigitacaoPedido->Q_VerificaPermissao.fieldByName("VISUALIZAR_PEDIDOS").asFloat() != 0;
    std::string sql =
        "SELECT R.CODIGO_REPRESENTANTE\n"
        "  FROM VARNO_FIN.REPRESENTANTE R, VARNO_VEN.ENTIDADE E, VARNO_FIN.REGIAO_REPRESENTANTE RR,\n"
        "       VARNO_FIN.REGIAO_USUARIO RU\n"
        " WHERE R.ID_ENTIDADE = E.ID_ENTIDADE\n"
        "   AND RR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
        "   AND RR.SEQUENCIAL_REGIAO_VENDA = RU.SEQUENCIAL_REGIAO_VENDA\n"
        "   AND E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE_REPRESENTANTE";
    db::ParamValues ps{{"CODIGO_ENTIDADE_REPRESENTANTE", agente}};
    if (!todas) sql += "\n   AND RU.USERNAME = USER";
    QString msg;
    QWidget* foco = nullptr;
    if (regiao != 0) {
      sql += "\n   AND RU.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA";
      ps.push_back({"SEQUENCIAL_REGIAO_VENDA", db::Value(regiao)});
      foco = DBEdit1;
      msg = todas ? QString::fromUtf8("Este representante não está relacionado com a região de venda ou \rnão há "
                                      "permissões na região de venda para o usuário ! ")
                  : QString::fromUtf8("Este representante não está relacionado com pelo a região de venda ou \rnão "
                                      "há permissões nas região de venda para o usuário ! ");
    } else {
      msg = QString::fromUtf8("Este representante não está relacionado com pelo menos uma região de venda ou \rnão "
                              "há permissões nas regiões de venda para o usuário ! ");
    }
    const bool achou = db::withQuery([&](db::Query& q) {
      q.sql().setText(sql);
      for (const auto& [n, v] : ps) q.paramByName(n).setValue(v);
      q.open();
      return !q.isEmpty();
    });
    if (!achou) avisa(ui::MsgKind::Warning, msg, foco);
  }
  if (comAgente && forms::DadosAlterados(&p) && !sair && vFiltro_digitacao_pedido == "E") {
    const QString equipe = txt(val("CODIGO_EQUIPE_VENDA"));
    const bool comEquipe = !equipe.isEmpty() && equipe != "0";
    std::string sql =
        "SELECT COUNT(1) FROM VARNO_VEN.ENTIDADE e, VARNO_FIN.REPRESENTANTE r, VARNO_VEN.EQUIPE_VENDA_MEMBRO m,\n"
        "       VARNO_VEN.EQUIPE_VENDA eqp, VARNO_VEN.EQUIPE_VENDA_USUARIO u\n"
        " WHERE e.codigo_entidade = :codigo_entidade_representante\n"
        "   AND r.id_entidade = e.id_entidade\n"
        "   AND m.codigo_representante = r.codigo_representante\n"
        "   AND eqp.id_equipe_venda = m.id_equipe_venda\n"
        "   AND u.id_equipe_venda = eqp.id_equipe_venda\n"
        "   AND u.username = USER";
    db::ParamValues ps{{"codigo_entidade_representante", agente}};
    if (comEquipe) {
      sql += "\n   AND eqp.codigo_equipe_venda = :codigo_equipe_venda";
      ps.push_back({"codigo_equipe_venda", db::Value(equipe.toStdString())});
    }
    if (db::scalar(sql, ps).asFloat() == 0)
      avisa(ui::MsgKind::Warning,
            QString::fromUtf8("Este representante não existe ou não está relacionado\rcom a Equipe de Venda informada !"),
            vRepresentanteDigitando ? nullptr : DBEdit1);
  }
  if (comAgente) {
    Q_Entidade.close();
    Q_Entidade.paramByName("CODIGO_ENTIDADE").setValue(agente);
    Q_Entidade.open();
    const db::Value id = Q_Entidade.isEmpty() ? db::Value() : Q_Entidade.fieldByName("ID_ENTIDADE").value();
    const db::Value rep =
        common::RetornaValorCampo("VARNO_FIN.REPRESENTANTE", "CODIGO_REPRESENTANTE", "ID_ENTIDADE", "", id);
    setVal("CODIGO_REPRESENTANTE", rep);
    const db::Value fantasia = common::RetornaValorCampo("VARNO_VEN.ENTIDADE", "FANTASIA", "ID_ENTIDADE", "", id);
    setVal("NOME_FANTASIA_REPRESENTANTE", fantasia.isNull() ? db::Value(std::string()) : fantasia);
    setVal("FORMA_PEDIDO",
           db::Value(txt(common::RetornaValorCampo("VARNO_FIN.REPRESENTANTE", "VENDA_PADRAO", "CODIGO_REPRESENTANTE",
                                                   "", rep))
                         .toStdString()));
    if (txt(val("CODIGO_EQUIPE_VENDA")).isEmpty() && vFiltro_digitacao_pedido == "E") {
      setVal("CODIGO_EQUIPE_VENDA", db::Value(equipeVendaUsuario(*this, rep.asFloat()).toStdString()));
      opcional(Cabecalho.dbEquipeVendaExit);
    }
  } else {
    setVal("CODIGO_REPRESENTANTE", db::Value());
    setVal("NOME_FANTASIA_REPRESENTANTE", db::Value(std::string()));
    setVal("FORMA_PEDIDO", db::Value(std::string()));
  }
  opcional(Cabecalho.Visualiza_Descontos);
  Agente_OK = comAgente && Q_Entidade.active() && !Q_Entidade.isEmpty();
  if (Agente_OK && common::EntidadeAtiva(Q_Entidade.fieldByName("ID_ENTIDADE").asFloat()) == 0)
    avisa(ui::MsgKind::Error, QString::fromUtf8("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o "
                                                "Cadastro de Entidades! "));
}

// Customer exit: the customer must belong to the agent (and region); then its row,
// delivery places, region, payment condition and species are loaded or proposed.
void TF_DigitacaoPedidoDetalhe::DBEdit4Exit() {
  db::Dataset& p = pedido();
  if (DBEdit4->text().trimmed().isEmpty()) {
    if (p.isEditing()) {
      setVal("CODIGO_CLIENTE", db::Value(std::string()));
      setVal("NOME_CLIENTE", db::Value(std::string()));
      v_UF_Cliente.clear();
    }
    return;
  }
  const auto agente = [&] { return val("CODIGO_ENTIDADE_REPRESENTANTE"); };
  const auto cliente = [&] { return val("CODIGO_ENTIDADE_CLIENTE"); };
  if (agente().isNull() && !cliente().isNull() && forms::DadosAlterados(&p)) exige(Cabecalho.defineRegiaoAgenteCliente, "defineRegiaoAgenteCliente");
  vcodClienteNovo = cliente().asFloat();
  if (!agente().isNull() && !cliente().isNull() && forms::DadosAlterados(&p)) {
    // 5: the customer belongs to the agent (and to the region)
    const std::string consulta =
        "SELECT COUNT(1) FROM VARNO_FIN.CLIENTE_REPRESENTANTE CR, VARNO_FIN.CLIENTE C, VARNO_VEN.ENTIDADE E\n"
        " WHERE CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
        "   AND C.ID_ENTIDADE = E.ID_ENTIDADE\n"
        "   AND CR.CODIGO_REPRESENTANTE = :REPRESENTANTE\n"
        "   AND E.CODIGO_ENTIDADE = :ENTIDADE_CLIENTE\n"
        "   AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL";
    db::ParamValues ps{{"REPRESENTANTE", val("CODIGO_REPRESENTANTE")}, {"ENTIDADE_CLIENTE", cliente()}};
    const double regiao = val("SEQUENCIAL_REGIAO_VENDA").asFloat();
    const QString msgRegiao = QString::fromUtf8(
        "Este Cliente não é deste Representante ou o Cliente não pertence a Região de Venda informada!");
    if (vFiltro_digitacao_pedido != "R") {
      if (db::scalar(consulta, ps).asFloat() == 0)
        avisa(ui::MsgKind::Warning, QString::fromUtf8("Este Cliente não é deste Representante!"), DBEdit4);
    } else {
      bool achou;
      if (regiao != 0 && vcodClienteAntigo == vcodClienteNovo) {
        ps.push_back({"REGIAO", db::Value(regiao)});
        achou = db::scalar(consulta + "\n   AND C.SEQUENCIAL_REGIAO_VENDA = :REGIAO", ps).asFloat() > 0;
      } else {
        regioesAgenteNaClausula(
            "SELECT DISTINCT SEQUENCIAL_REGIAO_VENDA FROM VARNO_FIN.REGIAO_REPRESENTANTE\n"
            " WHERE CODIGO_REPRESENTANTE = :REPRESENTANTE",
            val("CODIGO_REPRESENTANTE"));
        achou = db::scalar(consulta +
                               "\n   AND C.SEQUENCIAL_REGIAO_VENDA IN (SELECT NUMERO FROM VARNO.CLAUSULA_IN "
                               "WHERE CHAVE = 2)",
                           ps)
                    .asFloat() > 0;
      }
      if (!achou) {
        DBEdit4->clear();
        avisa(ui::MsgKind::Warning, msgRegiao, DBEdit4);
      }
    }
    // The exits run while proposing (category, species) leave the item entry to step 16, which
    // opens it once, after the address checks (each would open it, and step 16 again).
    struct Adia {
      bool& flag;
      const bool antes;
      explicit Adia(bool& f) : flag(f), antes(f) { flag = true; }
      ~Adia() { flag = antes; }
    };
    std::optional<Adia> adia(std::in_place, adiaAvanco_);
    if (!sair) {
      // 7-8: the customer's row and delivery places
      setVal("ID_ESPECIE_COBRANCA", db::Value());
      Q_Entidade.close();
      Q_Entidade.paramByName("CODIGO_ENTIDADE").setValue(cliente());
      Q_Entidade.open();
      Q_Cliente.close();
      Q_Cliente.paramByName("CODIGO_ENTIDADE").setValue(cliente());
      Q_Cliente.paramByName("CODIGO_EMPRESA").setValue(val("CODIGO_EMPRESA"));
      Q_Cliente.open();
      const bool temCliente = !Q_Cliente.isEmpty() && !Q_Cliente.fieldByName("CODIGO_CLIENTE").isNull();
      setVal("CODIGO_CLIENTE", temCliente ? Q_Cliente.fieldByName("CODIGO_CLIENTE").value() : db::Value());
      setVal("NOME_CLIENTE", temCliente ? Q_Cliente.fieldByName("NOME").value() : db::Value());
      v_UF_Cliente = temCliente ? txt(Q_Cliente.fieldByName("UF").value()) : QString();
      PageControl1->setTabVisible(PageControl1->indexOf(Tab_Exp), vUf_Cliente == "EX");
      if (temCliente) {
        exibeLimitesRede();
        Label20->setText(txt(Q_Cliente.fieldByName("TIPO_LIMITE_PEDIDO").value()) == "D"
                             ? QStringLiteral("Limite p/ Dia")
                             : QStringLiteral("Limite p/ Pedido"));
      }
      opcional(Cabecalho.Visualiza_Descontos);
      Cliente_OK = true;
      abreLocalEntrega();
      // 9: sales region
      if (!(regiao != 0 && vcodClienteAntigo == vcodClienteNovo)) {
        const db::Value r = common::RetornaValorCampo("VARNO_FIN.CLIENTE", "SEQUENCIAL_REGIAO_VENDA", "CODIGO_CLIENTE",
                                                      "", val("CODIGO_CLIENTE"));
        if (r.isNull())
          avisa(ui::MsgKind::Information,
                QString::fromUtf8(" Este cliente não tem uma região de venda cadastrada.\r Cadastre uma região para o "
                                  "cliente ou informe uma região \r na tela de seleção de pedidos."));
        setVal("SEQUENCIAL_REGIAO_VENDA", r);
        setVal("REGIAO_VENDA",
               common::RetornaValorCampo("VARNO_FIN.REGIAO_VENDA", "DESCRICAO", "SEQUENCIAL_REGIAO_VENDA", "", r));
      }
      // 10: category proposal, among every category linked (an inactive one proposed is then
      // refused by the category exit)
      if (val("SEQUENCIAL_CATEGORIA_PEDIDO").isNull() || forms::DadosAlterados(&p)) {
        const QString sql = sqlCategorias(QString(), false);
        if (!sql.isEmpty()) {
          struct Cat {
            db::Value codigo, descricao;
            bool unica = false, padrao = false;
          };
          const std::optional<Cat> c = db::withQuery([&](db::Query& q) -> std::optional<Cat> {
            q.sql().setText(sql.toStdString());
            if (q.params().find("REPRESENTANTE")) q.paramByName("REPRESENTANTE").setValue(val("CODIGO_REPRESENTANTE"));
            if (q.params().find("CLIENTE")) q.paramByName("CLIENTE").setValue(val("CODIGO_CLIENTE"));
            q.open();
            if (q.isEmpty()) return std::nullopt;
            std::vector<QString> distintas;
            for (q.first(); !q.eof(); q.next()) {
              const QString k = txt(q.field(0).value());
              if (std::find(distintas.begin(), distintas.end(), k) == distintas.end()) distintas.push_back(k);
            }
            q.first();
            return Cat{q.field(0).value(), q.field(1).value(), distintas.size() == 1, q.field(2).asFloat() == 1};
          });
          if (c && (c->unica || c->padrao) && (inserindo() || val("SEQUENCIAL_CATEGORIA_PEDIDO").isNull())) {
            setVal("SEQUENCIAL_CATEGORIA_PEDIDO", c->codigo);
            setVal("DESCRICAO_CATEGORIA", c->descricao);
            DBEdit3Exit();
          }
        }
        Categoria_OK = val("SEQUENCIAL_CATEGORIA_PEDIDO").asFloat() != 0;
      }
      // 11: price table, unless the customer takes it from a commercial section
      if (!temCliente || Q_Cliente.fieldByName("TEM_SECAO").asFloat() == 0) {
        Secao_OK = true;
        if (val("NUMERO_TABELA").isNull() || forms::DadosAlterados(&p)) propoeTabela();
      }
      // 12: payment condition offered to the customer under the order's table
      if (val("CODIGO_CONDICAO_PAGAMENTO").isNull() || forms::DadosAlterados(&p)) propoeCondicao();
      // 13-14: collection species
      if (p.isEditing()) propoeEspecie();
    }
    // 15: the customer's and its entity's postal codes lead to a city with an IBGE code
    if (!val("CODIGO_CLIENTE").isNull()) verificaEnderecoCliente();
    adia.reset();
    // 16-17
    pnlSituacaoPagamento->setVisible(txt(val("TIPO_ESPECIE_COBRANCA")) == "CT");
    ajustaPainelSituacaoCliente();
    if (inserindo() && Agente_OK) {
      const std::pair<bool, QWidget*> ordem[] = {
          {Cliente_OK, DBEdit1},         {Secao_OK, DBEdit4},          {Categoria_OK, DBEdit9},
          {TabelaPreco_OK, DBEdit3},     {CondicaoPagamento_OK, DBEdit5}, {EspeciePagamento_OK, DBEdit6},
          {NotaDevolucao_Ok, DBEdit11},  {DataEntrega_OK, DBNotaDevolucao},
          {QuantidadePrevista_OK, edtQuantidadePrevista}};
      bool completo = true;
      for (const auto& [ok, campo] : ordem)
        if (!ok) {
          if (podeFocar(campo)) campo->setFocus();
          completo = false;
          break;
        }
      if (completo) abreEntradaItens();
    }
    opcional(Cabecalho.atualizaBotaoFechar);
  }
  // 18-19
  opcional(Cabecalho.Visualiza_Descontos);
  if (vcodClienteAntigo != vcodClienteNovo) {
    vExecutouAtualizacaoLimiteCredCliente = false;
    buscaModalidadeFretePadrao();
  }
  if (!txt(cliente()).trimmed().isEmpty()) atualizaCreditoCliente();
  if (Cliente_OK) {
    const db::Value id =
        common::RetornaValorCampo("VARNO_FIN.CLIENTE", "ID_ENTIDADE", "CODIGO_CLIENTE", "", val("CODIGO_CLIENTE"));
    if (!id.isNull() && common::EntidadeAtiva(id.asFloat()) == 0)
      avisa(ui::MsgKind::Error, QString::fromUtf8("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar "
                                                  "o Cadastro de Entidades! "));
  }
}

void TF_DigitacaoPedidoDetalhe::propoeCondicao() {
  const std::string base =
      "SELECT P.CODIGO_CONDICAO_PAGAMENTO, P.DESCRICAO\n"
      "  FROM VARNO_FIN.CLIENTE C, VARNO_FIN.CONDICAO_SITUACAO S, VARNO_VEN.CONDICAO_PAGAMENTO P\n"
      " WHERE C.CODIGO_CLIENTE = :CLIENTE\n"
      "   AND S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE\n"
      "   AND P.SEQUENCIAL_CONDICAO_PAGAMENTO = S.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
      "   AND EXISTS (SELECT 1 FROM VARNO_VEN.TABELA_PRECO T\n"
      "                WHERE T.NUMERO_TABELA = :NUMERO_TABELA\n"
      "                  AND ((T.TIPO_PRECO = 'CA' AND EXISTS (SELECT 1 FROM VARNO_VEN.TABELA_PRECO_CONDICAO TC\n"
      "                          WHERE TC.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
      "                            AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
      "                    OR (T.TIPO_PRECO = 'CO' AND EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PRECO IP\n"
      "                          WHERE IP.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
      "                            AND IP.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
      "                    OR T.TIPO_PRECO = 'UN'))";
  struct Linha {
    db::Value codigo, descricao;
  };
  auto le = [&](bool principal) {
    return db::withQuery([&](db::Query& q) {
      q.sql().setText(base + (principal ? "\n   AND S.PRINCIPAL = 1" : ""));
      q.paramByName("CLIENTE").setValue(val("CODIGO_CLIENTE"));
      q.paramByName("NUMERO_TABELA").setValue(db::Value(txt(val("NUMERO_TABELA")).toStdString()));
      q.open();
      std::vector<Linha> r;
      for (q.first(); !q.eof(); q.next()) r.push_back({q.field(0).value(), q.field(1).value()});
      return r;
    });
  };
  auto preenche = [&](const Linha& l) {
    setVal("CODIGO_CONDICAO_PAGAMENTO", l.codigo);
    setVal("DESCRICAO_CONDICAO_PAGAMENTO", l.descricao);
    setVal("SEQUENCIAL_CONDICAO_PAGAMENTO",
           common::RetornaValorCampo("VARNO_VEN.CONDICAO_PAGAMENTO", "SEQUENCIAL_CONDICAO_PAGAMENTO",
                                     "CODIGO_CONDICAO_PAGAMENTO", "", l.codigo));
  };
  const std::vector<Linha> todas = le(false);
  if (todas.size() == 1) {
    preenche(todas.front());
    setCampoHabilitado(DBEdit6, B_CondicaoPagamento, false);
    CondicaoPagamento_OK = true;
    return;
  }
  const std::vector<Linha> principais = le(true);
  if (!principais.empty()) preenche(principais.front());
  setCampoHabilitado(DBEdit6, B_CondicaoPagamento, true);
}

void TF_DigitacaoPedidoDetalhe::preencheEspecie(const db::Value& id, const db::Value& descricao, const db::Value& tipo,
                                                 const db::Value& valida, const db::Value& minimo) {
  setVal("ID_ESPECIE_COBRANCA", id);
  setVal("DESCRICAO_ESPECIE_COBRANCA", descricao);
  setVal("TIPO_ESPECIE_COBRANCA", tipo);
  if (txt(valida) == "1")
    setVal("DESCR_VALOR_MIN_PARCELA",
           db::Value(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(minimo.asFloat(), 'f', 2).toStdString()));
  else
    setVal("DESCR_VALOR_MIN_PARCELA", db::Value(std::string("Não há")));
}

void TF_DigitacaoPedidoDetalhe::propoeEspecie() {
  db::Dataset& p = pedido();
  // 13: a species fixed by the customer's (or agent's) registration, found by the row's
  // customer and agent codes (the fields show entity codes)
  const int especiesCliente = static_cast<int>(
      db::scalar("SELECT COUNT(1) FROM VARNO_FIN.ESPECIE_COBRANCA_CLIENTE WHERE CODIGO_CLIENTE = :CLIENTE",
                 {{"CLIENTE", val("CODIGO_CLIENTE")}})
          .asInteger());
  auto fixa = [&](const db::Value& id) {
    setVal("ID_ESPECIE_COBRANCA", id);
    DBEdit11->setText(txt(id));
    DBEdit11Exit();
    DBEdit11->setReadOnly(true);
    B_EspeciePagamento->setEnabled(false);
  };
  if (especiesCliente == 1) {
    fixa(db::scalar("SELECT ID_ESPECIE_COBRANCA FROM VARNO_FIN.ESPECIE_COBRANCA_CLIENTE WHERE CODIGO_CLIENTE = :CLIENTE",
                    {{"CLIENTE", val("CODIGO_CLIENTE")}}));
  } else if (especiesCliente == 0 && par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() != 0) {
    bool ok = false;
    const double categoria = DBEdit3->text().toDouble(&ok);
    const double id = buscaEspecieCobrancaPadrao(val("CODIGO_EMPRESA").asFloat(), val("CODIGO_CLIENTE").asFloat(),
                                                 ok ? categoria : 0, val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat());
    setVal("ID_ESPECIE_COBRANCA", db::Value(id));
    if (const auto r = common::RetornaRegistro(
            "VARNO_FIN.ESPECIE_COBRANCA", "DESCRICAO, TIPO, VALIDA_MINIMO_PARCELAS, VALOR_MINIMO_PARCELA",
            "ID_ESPECIE_COBRANCA", "", db::Value(id))) {
      setVal("DESCRICAO_ESPECIE_COBRANCA", r->byName("DESCRICAO").value());
      setVal("DESCR_VALOR_MIN_PARCELA",
             r->byName("VALIDA_MINIMO_PARCELAS").asString() == "1"
                 ? db::Value(QLocale(QLocale::Portuguese, QLocale::Brazil)
                                 .toString(r->byName("VALOR_MINIMO_PARCELA").asFloat(), 'f', 2)
                                 .toStdString())
                 : db::Value(std::string("Não há")));
    }
    DBEdit11->setReadOnly(true);
    B_EspeciePagamento->setEnabled(false);
  } else if (especiesCliente == 0) {
    const db::Value repres = val("CODIGO_REPRESENTANTE");
    if (db::scalar("SELECT COUNT(1) FROM VARNO_FIN.ESPECIE_COBRANCA_REPRES WHERE CODIGO_REPRESENTANTE = :REPRESENTANTE",
                   {{"REPRESENTANTE", repres}})
            .asFloat() == 1)
      fixa(db::scalar("SELECT ID_ESPECIE_COBRANCA FROM VARNO_FIN.ESPECIE_COBRANCA_REPRES "
                      "WHERE CODIGO_REPRESENTANTE = :REPRESENTANTE",
                      {{"REPRESENTANTE", repres}}));
  }
  // 14: the customer's permitted species, one or a default one
  if (!(val("ID_ESPECIE_COBRANCA").isNull() || forms::DadosAlterados(&p)) || sair) return;
  especie_pagamento_cliente_padrao = 0;
  struct Especie {
    db::Value id, descricao, padrao, tipo, valida, minimo;
  };
  const std::vector<Especie> lista = db::withQuery([&](db::Query& q) {
    q.sql().setText(
        "SELECT E.ID_ESPECIE_COBRANCA, E.DESCRICAO, EC.PADRAO, E.TIPO, E.VALIDA_MINIMO_PARCELAS, "
        "E.VALOR_MINIMO_PARCELA\n"
        "  FROM VARNO_FIN.ESPECIE_COBRANCA E, VARNO_FIN.ESPECIE_COBRANCA_CLIENTE EC\n"
        " WHERE EC.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA\n"
        "   AND EC.CODIGO_CLIENTE = :CLIENTE\n"
        "   AND VARNO_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(E.ID_ESPECIE_COBRANCA, "
        ":SEQUENCIAL_CONDICAO_PAGAMENTO) = 1\n"
        " ORDER BY NVL(EC.PADRAO, 0) DESC");
    q.paramByName("CLIENTE").setValue(val("CODIGO_CLIENTE"));
    q.paramByName("SEQUENCIAL_CONDICAO_PAGAMENTO").setValue(db::Value(val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat()));
    q.open();
    std::vector<Especie> r;
    for (q.first(); !q.eof(); q.next())
      r.push_back({q.field(0).value(), q.field(1).value(), q.field(2).value(), q.field(3).value(),
                   q.field(4).value(), q.field(5).value()});
    return r;
  });
  std::vector<QString> distintas;
  int totalPadrao = 0;
  for (const Especie& e : lista) {
    if (std::find(distintas.begin(), distintas.end(), txt(e.id)) == distintas.end()) distintas.push_back(txt(e.id));
    totalPadrao += static_cast<int>(e.padrao.asInteger());
  }
  especie_pagamento_cliente = static_cast<int>(distintas.size());
  especie_pagamento_cliente_padrao = totalPadrao;
  auto preencheLinha = [&](const Especie& e) { preencheEspecie(e.id, e.descricao, e.tipo, e.valida, e.minimo); };
  if (especie_pagamento_cliente == 1) {
    preencheLinha(lista.front());
    setCampoHabilitado(DBEdit11, B_EspeciePagamento, false);
    EspeciePagamento_OK = true;
    return;
  }
  if (totalPadrao == 1) preencheLinha(lista.front());
  setCampoHabilitado(DBEdit11, B_EspeciePagamento, par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() == 0);
  if (especie_pagamento_cliente > 1 && totalPadrao == 0) {
    const std::vector<Especie> doAgente = db::withQuery([&](db::Query& q) {
      q.sql().setText(
          "SELECT E.ID_ESPECIE_COBRANCA, E.DESCRICAO, E.TIPO, E.VALIDA_MINIMO_PARCELAS, E.VALOR_MINIMO_PARCELA\n"
          "  FROM VARNO_FIN.ESPECIE_COBRANCA E, VARNO_FIN.ESPECIE_COBRANCA_REPRES ECR\n"
          " WHERE ECR.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA\n"
          "   AND ECR.CODIGO_REPRESENTANTE = :REPRESENTANTE");
      q.paramByName("REPRESENTANTE").setValue(val("CODIGO_REPRESENTANTE"));
      q.open();
      std::vector<Especie> r;
      for (q.first(); !q.eof(); q.next())
        r.push_back({q.field(0).value(), q.field(1).value(), db::Value(), q.field(2).value(), q.field(3).value(),
                     q.field(4).value()});
      return r;
    });
    if (doAgente.size() == 1) preencheLinha(doAgente.front());
  }
}

// The categories of the agent, the customer or both, by FILTRO_CATEGORIA_PEDIDO (only active
// ones unless `ativas` is off); extra is added to each part's conditions. Empty for an unknown filter.
QString TF_DigitacaoPedidoDetalhe::sqlCategorias(const QString& extra, bool ativas) const {
  const QString ativa = ativas ? QStringLiteral("\n   AND CP.ATIVA = 1") : QString();
  const QString agente = QStringLiteral(
      "SELECT CP.SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", CP.DESCRICAO \"Descrição\", CPR.\"DEFAULT\" \"Padrão\",\n"
      "       CP.CATEGORIA_DEFAULT, CP.FATURAMENTO_PRODUTO_FALTA, 'R' TIPO\n"
      "  FROM VARNO_VEN.CATEGORIA_PEDIDO CP, VARNO_VEN.CATEGORIA_PEDIDO_REPRESENTANTE CPR\n"
      " WHERE CPR.SEQUENCIAL_CATEGORIA_PEDIDO = CP.SEQUENCIAL_CATEGORIA_PEDIDO\n"
      "   AND CPR.CODIGO_REPRESENTANTE = :REPRESENTANTE") + ativa + extra;
  const QString cliente = QStringLiteral(
      "SELECT CP.SEQUENCIAL_CATEGORIA_PEDIDO \"Código\", CP.DESCRICAO \"Descrição\", CPC.\"DEFAULT\" \"Padrão\",\n"
      "       CP.CATEGORIA_DEFAULT, CP.FATURAMENTO_PRODUTO_FALTA, 'C' TIPO\n"
      "  FROM VARNO_VEN.CATEGORIA_PEDIDO CP, VARNO_VEN.CATEGORIA_PEDIDO_CLIENTE CPC\n"
      " WHERE CPC.SEQUENCIAL_CATEGORIA_PEDIDO = CP.SEQUENCIAL_CATEGORIA_PEDIDO\n"
      "   AND CPC.CODIGO_CLIENTE = :CLIENTE") + ativa + extra;
  switch (vFiltroCategoriaVenda) {
    case 0: return agente + "\n ORDER BY 3 DESC, 4 DESC";
    case 1: return cliente + "\n ORDER BY 3 DESC, 4 DESC";
    case 2: return agente + "\nUNION\n" + cliente + "\n ORDER BY 6 DESC, 3 DESC, 4 DESC";
    case 3: return agente + "\nUNION\n" + cliente + "\n ORDER BY 6, 3 DESC, 4 DESC";
    default: return QString();
  }
}

void TF_DigitacaoPedidoDetalhe::DBEdit3Exit() {
  db::Dataset& p = pedido();
  if (DBEdit3->text().trimmed().isEmpty()) {
    if (p.isEditing()) setVal("DESCRICAO_CATEGORIA", db::Value(std::string()));
    return;
  }
  const db::Value categoria = val("SEQUENCIAL_CATEGORIA_PEDIDO");
  const bool mudou = forms::DadosAlterados(&p);
  if (!categoria.isNull() && categoria.asFloat() != 0 && mudou) {
    opcional(Cabecalho.configuraAbasCategoria);
    const db::Value desc = common::RetornaValorCampo("VARNO_VEN.CATEGORIA_PEDIDO", "DESCRICAO",
                                                     "SEQUENCIAL_CATEGORIA_PEDIDO", "ativa = 1", categoria);
    setVal("DESCRICAO_CATEGORIA", desc.isNull() ? db::Value(std::string()) : desc);
    const QString sql = sqlCategorias(QStringLiteral("\n   AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = :PEDIDO"));
    bool achou = false;
    double falta = 0;
    if (!sql.isEmpty()) {
      db::withQuery([&](db::Query& q) {
        q.sql().setText(sql.toStdString());
        if (q.params().find("REPRESENTANTE")) q.paramByName("REPRESENTANTE").setValue(val("CODIGO_REPRESENTANTE"));
        if (q.params().find("CLIENTE")) q.paramByName("CLIENTE").setValue(val("CODIGO_CLIENTE"));
        q.paramByName("PEDIDO").setValue(categoria);
        q.open();
        achou = !q.isEmpty();
        if (achou) falta = q.fieldByName("FATURAMENTO_PRODUTO_FALTA").asFloat();
      });
    }
    Categoria_OK = achou;
    atualizaCreditoCliente();
    if (falta != 1) {
      setVal("NOTA_DEVOLUCAO", db::Value());
      pnlNotaDevolucao->hide();
      NotaDevolucao_Ok = true;
    } else {
      pnlNotaDevolucao->show();
      NotaDevolucao_Ok = false;
    }
    if (!achou)
      avisa(ui::MsgKind::Warning,
            QString::fromUtf8("Categoria não localizada! Verifique se a Categoria pertence a este Cliente ou "
                              "Representante, ou se está ativa!"),
            DBEdit3);
    Q_Categoria.close();
    Q_Categoria.paramByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(categoria);
    Q_Categoria.open();
    gbConsultaSefaz->setVisible(ativaConsultaSEFAZ(categoria.asFloat()));
    avancaSeCompleto();
  }
  opcional(Cabecalho.exibeNumeracaoReservada);
  ajustaAlturaCabecalho();
  if (par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() == 1 && mudou) {
    const double id = buscaEspecieCobrancaPadrao(val("CODIGO_EMPRESA").asFloat(), val("CODIGO_CLIENTE").asFloat(),
                                                 val("SEQUENCIAL_CATEGORIA_PEDIDO").asFloat(),
                                                 val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat());
    setVal("ID_ESPECIE_COBRANCA", db::Value(id));
    const db::Value d =
        common::RetornaValorCampo("VARNO_FIN.ESPECIE_COBRANCA", "DESCRICAO", "ID_ESPECIE_COBRANCA", "", db::Value(id));
    setVal("DESCRICAO_ESPECIE_COBRANCA", d.isNull() ? db::Value(std::string()) : d);
    DBEdit11->setReadOnly(true);
    B_EspeciePagamento->setEnabled(false);
  }
}

void TF_DigitacaoPedidoDetalhe::DBEdit6Exit() {
  db::Dataset& p = pedido();
  const QString texto = DBEdit6->text().trimmed();
  if (texto.isEmpty()) {
    if (p.isEditing()) {
      setVal("DESCRICAO_CONDICAO_PAGAMENTO", db::Value(std::string()));
      setVal("SEQUENCIAL_CONDICAO_PAGAMENTO", db::Value());
    }
    return;
  }
  const db::Value codigo = val("CODIGO_CONDICAO_PAGAMENTO");
  const db::Value seq = common::RetornaValorCampo("VARNO_VEN.CONDICAO_PAGAMENTO", "SEQUENCIAL_CONDICAO_PAGAMENTO",
                                                  "CODIGO_CONDICAO_PAGAMENTO", "", codigo);
  if ((seq.isNull() && texto == "0") || !forms::DadosAlterados(&p)) return;
  const db::Value desc = common::RetornaValorCampo("VARNO_VEN.CONDICAO_PAGAMENTO", "DESCRICAO",
                                                   "CODIGO_CONDICAO_PAGAMENTO", "", codigo);
  setVal("DESCRICAO_CONDICAO_PAGAMENTO", desc.isNull() ? db::Value(std::string()) : desc);
  setVal("SEQUENCIAL_CONDICAO_PAGAMENTO", seq);
  if (db::scalar("SELECT COUNT(1) FROM VARNO_FIN.CONDICAO_SITUACAO S, VARNO_FIN.CLIENTE C\n"
                 " WHERE S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE\n"
                 "   AND S.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO\n"
                 "   AND C.CODIGO_CLIENTE = :CLIENTE\n"
                 "   AND EXISTS (SELECT 1 FROM VARNO_VEN.PARCELA_CONDICAO PC\n"
                 "                WHERE PC.SEQUENCIAL_CONDICAO_PAGAMENTO = S.SEQUENCIAL_CONDICAO_PAGAMENTO)\n"
                 "   AND (S.CODIGO_EMPRESA IS NULL OR S.CODIGO_EMPRESA = :CODIGO_EMPRESA)",
                 {{"SEQUENCIAL_CONDICAO_PAGAMENTO", seq},
                  {"CLIENTE", val("CODIGO_CLIENTE")},
                  {"CODIGO_EMPRESA", val("CODIGO_EMPRESA")}})
          .asFloat() == 0)
    avisa(ui::MsgKind::Error, QString::fromUtf8("Esta Condição de Pagamento não é autorizada para este Cliente!"));
  if (db::scalar("SELECT COUNT(1) FROM VARNO_VEN.PARCELA_CONDICAO P, VARNO_VEN.CONDICAO_PAGAMENTO C\n"
                 " WHERE P.SEQUENCIAL_CONDICAO_PAGAMENTO = C.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
                 "   AND C.Codigo_Condicao_Pagamento = :CODIGO_CONDICAO_PAGAMENTO",
                 {{"CODIGO_CONDICAO_PAGAMENTO", db::Value(texto.toStdString())}})
          .asFloat() == 0)
    avisa(ui::MsgKind::Warning, QString::fromUtf8("Esta Condição de Pagamento não possui parcelas cadastradas !"));
  if (db::scalar("SELECT COUNT(1) FROM VARNO_VEN.TABELA_PRECO T\n"
                 " WHERE T.NUMERO_TABELA = :NUMERO_TABELA\n"
                 "   AND ((T.TIPO_PRECO = 'CA' AND EXISTS (SELECT 1 FROM VARNO_VEN.TABELA_PRECO_CONDICAO TC\n"
                 "           WHERE TC.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
                 "             AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
                 "     OR (T.TIPO_PRECO = 'CO' AND EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PRECO IP\n"
                 "           WHERE IP.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
                 "             AND IP.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
                 "     OR T.TIPO_PRECO = 'UN')",
                 {{"NUMERO_TABELA", db::Value(txt(val("NUMERO_TABELA")).toStdString())},
                  {"SEQUENCIAL_CONDICAO_PAGAMENTO", seq}})
          .asFloat() == 0)
    avisa(ui::MsgKind::Warning,
          QString::fromUtf8("Esta Condição de Pagamento não está cadastrada para a tabela de preço informada !"));
  CondicaoPagamento_OK = true;
  avancaSeCompleto();
  opcional(Cabecalho.Visualiza_Descontos);
  atualizaCreditoCliente();
}

void TF_DigitacaoPedidoDetalhe::B_EspeciePagamentoClick() {
  DBEdit11->setFocus();
  if (par("BUSCA_ESPECIE_COBRANCA_VENDA").asFloat() != 0) return;
  const bool doCliente = especie_pagamento_cliente != 0;
  const QString condicao = QString::number(val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat(), 'f', 0);
  const QString sql =
      QStringLiteral(
          "SELECT DISTINCT C.DESCRICAO \"Descrição\", C.ID_ESPECIE_COBRANCA \"Código\",\n"
          "       DECODE(C.TIPO, 'CO', 'Cobrança', 'CA', 'Carteira', 'CH', 'Cheque-Pré', 'AV', 'À Vista',\n"
          "              'CT', 'Cartão de Crédito', C.TIPO) \"Tipo\"\n"
          "  FROM VARNO_FIN.ESPECIE_COBRANCA C, ") +
      (doCliente ? QStringLiteral("VARNO_FIN.ESPECIE_COBRANCA_CLIENTE X\n WHERE X.CODIGO_CLIENTE = ") +
                       QString::number(val("CODIGO_CLIENTE").asFloat(), 'f', 0)
                 : QStringLiteral("VARNO_FIN.ESPECIE_COBRANCA_REPRES X\n WHERE X.CODIGO_REPRESENTANTE = ") +
                       QString::number(val("CODIGO_REPRESENTANTE").asFloat(), 'f', 0)) +
      QStringLiteral(
          "\n   AND X.ID_ESPECIE_COBRANCA = C.ID_ESPECIE_COBRANCA\n"
          "   AND VARNO_FIN.PKG_ESPECIE_COBRANCA.ESPECIE_COBRANCA_PERMITIDA(C.ID_ESPECIE_COBRANCA, ") +
      condicao + ") = 1";
  if (db::scalar("SELECT COUNT(1) FROM (" + sql.toStdString() + ")").asFloat() == 0)
    avisa(ui::MsgKind::Warning,
          doCliente ? QString::fromUtf8("As Espécies de Cobrança permitidas neste Cliente não estão cadastradas na "
                                        "Condição, verifique!")
                    : QString::fromUtf8("As Espécies de Cobrança permitidas neste Representante não estão "
                                        "cadastradas na Condição, verifique!"));
  const db::Value v = pesquisa(QString::fromUtf8("Espécie Cobrança"), sql, 2, 1, 3, {});
  if (v.isNull()) return;
  if (!pedido().isEditing()) pedido().edit();
  setVal("ID_ESPECIE_COBRANCA", v);
  DBEdit11Exit();
}

// The list's quantity modes, the order's table columns and the item grid columns
// follow the table's negotiated quantity and sold-unit variation.
void TF_DigitacaoPedidoDetalhe::aplicaModoTabela(const db::Value& tipoQtde, const db::Value& variacao) {
  const QString tipo = txt(tipoQtde);
  const double var = variacao.asFloat();
  if (F_DigitacaoPedido) {
    F_DigitacaoPedido->vExibirQtdeNegociadaMixProduto = tipo == "P" && var == 1;
    F_DigitacaoPedido->vQtdeNegociadaPorItem = tipo == "I" && var == 1;
  }
  setVal("TIPO_QTDE_NEGOCIADA", tipoQtde);
  setVal("VARIACAO_UNIDADE_VENDIDA", variacao);
  // "Nº Itens" (the units sold, QUANTIDADE_ITEM_FATOR) and "Preço Mínimo"
  for (const char* campo : {"QUANTIDADE_ITEM_FATOR", "PRECO_MINIMO"}) {
    const int i = cxGridItens->columnOf(QString::fromUtf8(campo));
    if (i < 0) continue;
    ui::GridColumn c = cxGridItens->column(i);
    c.visible = var > 0;
    cxGridItens->setColumn(i, c);
  }
}

void TF_DigitacaoPedidoDetalhe::DBEdit5Exit() {
  db::Dataset& p = pedido();
  if (DBEdit5->text().trimmed().isEmpty()) {
    if (p.isEditing()) setVal("DESCRICAO_TABELA_PRECO", db::Value(std::string()));
    return;
  }
  const QString numero = txt(val("NUMERO_TABELA"));
  if (numero.isEmpty() || numero == "0" || !forms::DadosAlterados(&p)) return;
  const db::Value numeroTexto(numero.toStdString());
  // 3: the most recent occurrence decides whether the table is blocked
  const db::Value situacao = db::scalar(
      "SELECT SITUACAO FROM (SELECT O.SITUACAO FROM VARNO_VEN.OCORRENCIA_TABELA_PRECO O, VARNO_VEN.TABELA_PRECO T\n"
      "  WHERE O.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO AND T.NUMERO_TABELA = :NUMERO_TABELA\n"
      "  ORDER BY O.DATA DESC) WHERE ROWNUM = 1",
      {{"NUMERO_TABELA", numeroTexto}});
  if (txt(situacao) == "B")
    avisa(ui::MsgKind::Warning, QString::fromUtf8("Não é possível realizar esta operação com uma Tabela Bloqueada!"),
          DBEdit5);
  // 4: the customer's table, or the agent's when the customer has none
  const bool descentralizada = par("TABELA_PRECO_DESCENTRALIZADA").asFloat() == 1;
  const std::string empresa = descentralizada ? "\n     AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA" : "";
  const std::string sql =
      "SELECT T.NUMERO_TABELA, T.TIPO_PRECO, NVL(T.TIPO_QTDE_NEGOCIADA, 'I') TIPO_QTDE_NEGOCIADA,\n"
      "       NVL(T.VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA\n"
      "  FROM VARNO_VEN.TABELA_PRECO T, VARNO_VEN.TABELA_PRECO_REPRESENTANTE TR\n"
      "   WHERE TR.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
      "     AND TR.CODIGO_REPRESENTANTE = :REPRESENTANTE\n"
      "     AND T.NUMERO_TABELA = :NUMERO_TABELA\n"
      "     AND NOT EXISTS (SELECT 1 FROM VARNO_FIN.CLIENTE_TABELA_PRECO X WHERE X.CODIGO_CLIENTE = :CODIGO_CLIENTE)" +
      empresa +
      "\nUNION\n"
      "SELECT T.NUMERO_TABELA, T.TIPO_PRECO, NVL(T.TIPO_QTDE_NEGOCIADA, 'I') TIPO_QTDE_NEGOCIADA,\n"
      "       NVL(T.VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA\n"
      "  FROM VARNO_VEN.TABELA_PRECO T, VARNO_FIN.CLIENTE_TABELA_PRECO CLT\n"
      "   WHERE CLT.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
      "     AND CLT.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
      "     AND T.NUMERO_TABELA = :NUMERO_TABELA" +
      empresa;
  struct Tabela {
    db::Value tipoPreco, tipoQtde, variacao;
  };
  const std::optional<Tabela> t = db::withQuery([&](db::Query& q) -> std::optional<Tabela> {
    q.sql().setText(sql);
    q.paramByName("REPRESENTANTE").setValue(val("CODIGO_REPRESENTANTE"));
    q.paramByName("CODIGO_CLIENTE").setValue(val("CODIGO_CLIENTE"));
    q.paramByName("NUMERO_TABELA").setValue(numeroTexto);
    if (descentralizada) q.paramByName("CODIGO_EMPRESA").setValue(val("CODIGO_EMPRESA"));
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return Tabela{q.field(1).value(), q.field(2).value(), q.field(3).value()};
  });
  if (!t)
    avisa(ui::MsgKind::Warning, QString::fromUtf8("Essa Tabela de Preço não pertence ao Cliente ou ao Representante!"),
          DBEdit5);
  setVal("TIPO_PRECO", t->tipoPreco);
  aplicaModoTabela(t->tipoQtde, t->variacao);
  // 6: description (and price index for the configured country 5860)
  const db::Value empresaLista =
      F_DigitacaoPedido && F_DigitacaoPedido->Q_Empresa.active() && !F_DigitacaoPedido->Q_Empresa.isEmpty()
          ? F_DigitacaoPedido->Q_Empresa.fieldByName("CODIGO_EMPRESA").value()
          : val("CODIGO_EMPRESA");
  const bool pais5860 = txt(common::RetornaConfiguracao("CODIGO_PAIS_EMPRESA")) == "5860";
  const std::string condEmpresa =
      (descentralizada || pais5860) ? "CODIGO_EMPRESA = " + QString::number(empresaLista.asFloat(), 'f', 0).toStdString()
                                    : "";
  const db::Value desc =
      common::RetornaValorCampo("VARNO_VEN.TABELA_PRECO", "DESCRICAO", "NUMERO_TABELA", condEmpresa, numeroTexto);
  QString descricao = txt(desc);
  if (pais5860) {
    struct Indice {
      db::Value descricao, codigo, tipoQtde, variacao;
    };
    const std::optional<Indice> ind = db::withQuery([&](db::Query& q) -> std::optional<Indice> {
      q.sql().setText(
          "SELECT I.DESCRICAO, I.CODIGO_INDICE, NVL(P.TIPO_QTDE_NEGOCIADA, 'I') TIPO_QTDE_NEGOCIADA,\n"
          "       NVL(P.VARIACAO_UNIDADE_VENDIDA, 0) VARIACAO_UNIDADE_VENDIDA\n"
          "  FROM VARNO_VEN.TABELA_PRECO P, VARNO_FIN.INDICE I\n"
          " WHERE P.CODIGO_INDICE = I.CODIGO_INDICE\n"
          "   AND P.NUMERO_TABELA = :NUMERO_TABELA\n"
          "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA");
      q.paramByName("NUMERO_TABELA").setValue(numeroTexto);
      q.paramByName("CODIGO_EMPRESA").setValue(db::Value(txt(empresaLista).toStdString()));
      q.open();
      if (q.isEmpty()) return std::nullopt;
      return Indice{q.field(0).value(), q.field(1).value(), q.field(2).value(), q.field(3).value()};
    });
    IndiceDolarPedido = ind ? ind->codigo.asFloat() : 0;
    if (ind) {
      descricao += " - " + txt(ind->descricao);
      aplicaModoTabela(ind->tipoQtde, ind->variacao);
    } else {
      aplicaModoTabela(db::Value(std::string()), db::Value());
    }
  }
  setVal("DESCRICAO_TABELA_PRECO", db::Value(descricao.toStdString()));
  TabelaPreco_OK = true;
  opcional(Cabecalho.atualizaBotaoFechar);
  avancaSeCompleto();
}

void TF_DigitacaoPedidoDetalhe::propoeTabela() {
  const bool descentralizada = par("TABELA_PRECO_DESCENTRALIZADA").asFloat() == 1;
  const db::Value empresaLista =
      F_DigitacaoPedido && F_DigitacaoPedido->Q_Empresa.active() && !F_DigitacaoPedido->Q_Empresa.isEmpty()
          ? F_DigitacaoPedido->Q_Empresa.fieldByName("CODIGO_EMPRESA").value()
          : val("CODIGO_EMPRESA");
  struct Tabela {
    db::Value numero, descricao, tipoQtde, variacao;
  };
  auto le = [&](const std::string& sql, const char* param, const db::Value& chave, int* qtde) {
    return db::withQuery([&](db::Query& q) {
      q.sql().setText(sql + (descentralizada ? "\n   AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA" : "") +
                      (qtde ? "" : "\n ORDER BY NVL(C.PADRAO, 0) DESC"));
      q.paramByName(param).setValue(chave);
      if (descentralizada) q.paramByName("CODIGO_EMPRESA").setValue(empresaLista);
      q.open();
      std::vector<Tabela> r;
      for (q.first(); !q.eof(); q.next())
        r.push_back({q.field(0).value(), q.field(1).value(), q.field(2).value(), q.field(3).value()});
      if (qtde) *qtde = static_cast<int>(r.size());
      return r;
    });
  };
  auto preenche = [&](const Tabela& t, bool travada) {
    setVal("NUMERO_TABELA", t.numero);
    setVal("DESCRICAO_TABELA_PRECO", t.descricao);
    aplicaModoTabela(t.tipoQtde, t.variacao);
    setCampoHabilitado(DBEdit5, B_TabelaPreco, !travada);
    TabelaPreco_OK = true;
  };
  const std::vector<Tabela> doCliente =
      le("SELECT T.Numero_Tabela, T.Descricao, T.TIPO_QTDE_NEGOCIADA, T.VARIACAO_UNIDADE_VENDIDA\n"
         "  FROM VARNO_FIN.CLIENTE_TABELA_PRECO C, VARNO_VEN.TABELA_PRECO T\n"
         " WHERE C.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
         "   AND C.CODIGO_CLIENTE = :CLIENTE\n"
         "   AND NVL(T.CANCELADO, 0) <> 1",
         "CLIENTE", val("CODIGO_CLIENTE"), nullptr);
  if (!doCliente.empty()) preenche(doCliente.front(), doCliente.size() < 2);
  else setCampoHabilitado(DBEdit5, B_TabelaPreco, true);
  if (!val("NUMERO_TABELA").isNull()) return;
  int qtde = 0;
  const std::vector<Tabela> doAgente =
      le("SELECT T.Numero_Tabela, T.Descricao, T.TIPO_QTDE_NEGOCIADA, T.VARIACAO_UNIDADE_VENDIDA\n"
         "  FROM VARNO_VEN.TABELA_PRECO T, VARNO_VEN.TABELA_PRECO_REPRESENTANTE TP\n"
         " WHERE TP.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
         "   AND TP.CODIGO_REPRESENTANTE = :REPRESENTANTE\n"
         "   AND NVL(T.CANCELADO, 0) <> 1",
         "REPRESENTANTE", val("CODIGO_REPRESENTANTE"), &qtde);
  if (qtde == 1) preenche(doAgente.front(), true);
  else if (qtde == 0) setCampoHabilitado(DBEdit5, B_TabelaPreco, true);
}

void TF_DigitacaoPedidoDetalhe::verificaEnderecoCliente() {
  const auto cidade = [](const db::Value& id, const db::Value& desc) {
    return QString::fromUtf8("Verifique o cadastro de cidade!\rCódigo do município no IBGE não informado!\rCidade: ") +
           txt(id) + " - " + txt(desc);
  };
  struct Endereco {
    db::Value cep, idCidade, descricao, ibge;
  };
  auto le = [&](const std::string& sql, const char* param) {
    return db::withQuery([&](db::Query& q) -> std::optional<Endereco> {
      q.sql().setText(sql);
      q.paramByName(param).setValue(val("CODIGO_CLIENTE"));
      q.open();
      if (q.isEmpty()) return std::nullopt;
      q.last();
      return Endereco{q.fieldByName("CEP").value(), q.fieldByName("ID_CIDADE").value(),
                      q.fieldByName("DESCRICAO").value(), q.fieldByName("CODIGO_MUNICIPIO_IBGE").value()};
    });
  };
  // The customer's own entity (by the customer row's link, not by comparing an entity
  // code with a customer code: the two are different numbers).
  if (const auto e = le("SELECT E.CODIGO_ENTIDADE, E.CEP, CI.ID_CIDADE, CI.DESCRICAO, CI.CODIGO_MUNICIPIO_IBGE\n"
                        "  FROM VARNO_VEN.ENTIDADE E, VARNO_FIN.CLIENTE CL, VARNO_FIN.CEP CE, VARNO_FIN.CIDADE CI\n"
                        " WHERE CL.ID_ENTIDADE = E.ID_ENTIDADE\n"
                        "   AND E.CEP = CE.CEP (+)\n"
                        "   AND CE.CODIGO_CIDADE = CI.ID_CIDADE (+)\n"
                        "   AND CL.CODIGO_CLIENTE = :CODIGO_CLIENTE",
                        "CODIGO_CLIENTE")) {
    if (e->cep.isNull())
      avisa(ui::MsgKind::Warning, QString::fromUtf8("Verifique o cadastro de entidade!\rCEP da entidade do cliente não "
                                                    "informado!"));
    if (e->idCidade.isNull())
      avisa(ui::MsgKind::Warning, QString::fromUtf8("Verifique o cadastro de CEP!\rCidade não informada para o CEP da "
                                                    "entidade do cliente!\rCEP: ") +
                                      txt(e->cep));
    if (e->ibge.isNull()) avisa(ui::MsgKind::Warning, cidade(e->idCidade, e->descricao));
  }
  if (const auto c = le("SELECT CL.CODIGO_CLIENTE, CL.RAZAO_SOCIAL, CE.CEP, CI.ID_CIDADE, CI.DESCRICAO,\n"
                        "       CI.CODIGO_MUNICIPIO_IBGE\n"
                        "  FROM VARNO_FIN.CLIENTE CL, VARNO_FIN.CEP CE, VARNO_FIN.CIDADE CI\n"
                        " WHERE CL.CEP = CE.CEP (+)\n"
                        "   AND CE.CODIGO_CIDADE = CI.ID_CIDADE (+)\n"
                        "   AND CL.CODIGO_CLIENTE = :CODIGO_CLIENTE",
                        "CODIGO_CLIENTE")) {
    if (c->cep.isNull())
      avisa(ui::MsgKind::Warning, QString::fromUtf8("Verifique o detalhe do cliente no cadastro de entidade!\rCEP do "
                                                    "cliente não informado!"));
    if (c->idCidade.isNull())
      avisa(ui::MsgKind::Warning, QString::fromUtf8("Verifique o cadastro de CEP!\rCidade não informada para o CEP do "
                                                    "cliente!\rCEP: ") +
                                      txt(c->cep));
    if (c->ibge.isNull()) avisa(ui::MsgKind::Warning, cidade(c->idCidade, c->descricao));
  }
}

// ---- searches (codes taken from the order go into the text as whole numbers) ----

namespace {
QString inteiro(const db::Value& v) { return QString::number(v.asFloat(), 'f', 0); }
}  // namespace

void TF_DigitacaoPedidoDetalhe::escolhe(const char* coluna, const db::Value& v) {
  if (!pedido().isEditing()) pedido().edit();
  setVal(coluna, v);
}

void TF_DigitacaoPedidoDetalhe::B_CategoriaClick() {
  DBEdit3->setFocus();
  QString sql = sqlCategorias(QStringLiteral(
      "\n   AND (CP.PERMISSAO_EMPRESA = 0 OR (CP.PERMISSAO_EMPRESA = 1 AND EXISTS (SELECT 1 FROM "
      "VARNO_VEN.CATEGORIA_PEDIDO_EMPRESA CE\n"
      "         WHERE CE.SEQUENCIAL_CATEGORIA_PEDIDO = CP.SEQUENCIAL_CATEGORIA_PEDIDO AND CE.CODIGO_EMPRESA = ") +
                               inteiro(val("CODIGO_EMPRESA")) + ")))");
  if (sql.isEmpty()) return;
  sql.replace(":REPRESENTANTE", inteiro(val("CODIGO_REPRESENTANTE")));
  sql.replace(":CLIENTE", inteiro(val("CODIGO_CLIENTE")));
  const db::Value v = pesquisa(QStringLiteral("Categoria"), sql, 1, 2, 3, {});
  if (v.isNull()) return;
  escolhe("SEQUENCIAL_CATEGORIA_PEDIDO", v);
  DBEdit3Exit();
}

void TF_DigitacaoPedidoDetalhe::B_CondicaoPagamentoClick() {
  DBEdit6->setFocus();
  const QString sql =
      QStringLiteral(
          "SELECT DISTINCT P.descricao \"Descrição\", P.Codigo_Condicao_Pagamento \"Código\"\n"
          "  FROM VARNO_VEN.CONDICAO_PAGAMENTO P, VARNO_FIN.CONDICAO_SITUACAO S, VARNO_FIN.CLIENTE C\n"
          " WHERE S.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
          "   AND S.Sequencial_Situacao_Cliente = C.Sequencial_Situacao_Cliente\n"
          "   AND C.CODIGO_CLIENTE = ") +
      inteiro(val("CODIGO_CLIENTE")) +
      QStringLiteral(
          "\n   AND EXISTS (SELECT 1 FROM VARNO_VEN.PARCELA_CONDICAO PC\n"
          "                WHERE PC.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO)\n"
          "   AND (S.codigo_empresa IS NULL OR S.codigo_empresa = ") +
      inteiro(val("CODIGO_EMPRESA")) +
      QStringLiteral(
          ")\n   AND EXISTS (SELECT 1 FROM VARNO_VEN.TABELA_PRECO T\n"
          "                WHERE T.NUMERO_TABELA = ") +
      inteiro(val("NUMERO_TABELA")) +
      QStringLiteral(
          "\n                  AND ((T.TIPO_PRECO = 'CA' AND EXISTS (SELECT 1 FROM VARNO_VEN.TABELA_PRECO_CONDICAO TC\n"
          "                          WHERE TC.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
          "                            AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
          "                    OR (T.TIPO_PRECO = 'CO' AND EXISTS (SELECT 1 FROM VARNO_VEN.ITEM_PRECO IP\n"
          "                          WHERE IP.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO\n"
          "                            AND IP.SEQUENCIAL_CONDICAO_PAGAMENTO = P.SEQUENCIAL_CONDICAO_PAGAMENTO))\n"
          "                    OR T.TIPO_PRECO = 'UN'))");
  const db::Value v = pesquisa(QString::fromUtf8("Condição de Pagamento"), sql, 2, 1, 3, {});
  if (v.isNull()) return;
  escolhe("CODIGO_CONDICAO_PAGAMENTO", v);
  DBEdit6Exit();
}

void TF_DigitacaoPedidoDetalhe::B_TabelaPrecoClick() {
  DBEdit5->setFocus();
  const QString sql = alimentaSqlTabelaPreco(*this, QStringLiteral("L"));
  if (sql.isEmpty()) return;
  const db::Value v = pesquisa(QString::fromUtf8("Tabela de Preço"), sql, 2, 1, 3, {});
  if (v.isNull()) return;
  escolhe("NUMERO_TABELA", v);
  DBEdit5Exit();
}

void TF_DigitacaoPedidoDetalhe::B_ClienteClick() {
  DBEdit4->setFocus();
  const QString base = QStringLiteral(
      "SELECT DISTINCT E.CODIGO_ENTIDADE \"Código\", E.FANTASIA \"Fantasia\", E.NOME \"Razão Social\",\n"
      "       E.CGC \"CNPJ\"\n"
      "  FROM VARNO_VEN.V_ENTIDADE E, VARNO_FIN.CLIENTE C, VARNO_FIN.CLIENTE_REPRESENTANTE CR\n"
      " WHERE C.ID_ENTIDADE = E.ID_ENTIDADE\n"
      "   AND CR.CODIGO_CLIENTE = C.CODIGO_CLIENTE");
  const QString atual = QStringLiteral("\n   AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL");
  QString sql = base;
  bool porRegiaoComAgente = false;
  if (vFiltro_digitacao_pedido != "R") {
    if (!val("CODIGO_REPRESENTANTE").isNull())
      sql += atual + "\n   AND CR.CODIGO_REPRESENTANTE = " + inteiro(val("CODIGO_REPRESENTANTE"));
  } else if (!val("CODIGO_ENTIDADE_REPRESENTANTE").isNull()) {
    porRegiaoComAgente = true;
    const double regiao = val("SEQUENCIAL_REGIAO_VENDA").asFloat();
    sql += atual + "\n   AND CR.CODIGO_REPRESENTANTE = " + inteiro(val("CODIGO_REPRESENTANTE"));
    if (regiao != 0) {
      sql += "\n   AND C.SEQUENCIAL_REGIAO_VENDA = " + inteiro(db::Value(regiao));
    } else {
      regioesAgenteNaClausula(
          "SELECT SEQUENCIAL_REGIAO_VENDA FROM VARNO_FIN.REGIAO_REPRESENTANTE WHERE CODIGO_REPRESENTANTE = "
          ":REPRESENTANTE",
          val("CODIGO_REPRESENTANTE"));
      sql += "\n   AND C.SEQUENCIAL_REGIAO_VENDA IN (SELECT NUMERO FROM VARNO.CLAUSULA_IN WHERE CHAVE = 2)";
    }
  }
  sql += "\n ORDER BY 2";
  const db::Value v = pesquisa(QStringLiteral("Cliente"), sql, 1, 2, 3, {});
  if (v.isNull()) return;
  escolhe("CODIGO_ENTIDADE_CLIENTE", v);
  if (porRegiaoComAgente) DBEdit4Exit();
  else exige(Cabecalho.defineRegiaoAgenteCliente, "defineRegiaoAgenteCliente");
}

void TF_DigitacaoPedidoDetalhe::b_representanteClick() {
  DBEdit1->setFocus();
  QString sql;
  db::ParamValues parametros;
  bool comCliente = false;
  if (vFiltro_digitacao_pedido != "R") {
    sql = QStringLiteral(
        "SELECT DISTINCT E.CODIGO_ENTIDADE \"Código\", R.NOME_FANTASIA \"Nome Fantasia\", R.RAZAO_SOCIAL \"Razão "
        "Social\"\n"
        "  FROM VARNO_VEN.V_ENTIDADE E, VARNO_FIN.REPRESENTANTE R, VARNO_VEN.EQUIPE_VENDA_MEMBRO M,\n"
        "       VARNO_VEN.EQUIPE_VENDA EQP, VARNO_VEN.EQUIPE_VENDA_USUARIO U\n"
        " WHERE R.ID_ENTIDADE = E.ID_ENTIDADE\n"
        "   AND M.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
        "   AND EQP.ID_EQUIPE_VENDA = M.ID_EQUIPE_VENDA\n"
        "   AND U.ID_EQUIPE_VENDA = EQP.ID_EQUIPE_VENDA\n"
        "   AND U.USERNAME = USER");
    const QString equipe = txt(val("CODIGO_EQUIPE_VENDA")).trimmed();
    double codigoEquipe = 0;
    if (!equipe.isEmpty() && equipe != "0") {
      // the code goes to the dialog as a bound value, never as the field's text
      sql += "\n   AND EQP.CODIGO_EQUIPE_VENDA = :CODIGO_EQUIPE_VENDA";
      if (!val("CODIGO_EQUIPE_VENDA").toFloat(codigoEquipe)) codigoEquipe = -1;  // no team has such a code
      parametros.push_back({"CODIGO_EQUIPE_VENDA", db::Value(codigoEquipe)});
    }
    comCliente = true;
  } else {
    const bool todas = F_DigitacaoPedido && F_DigitacaoPedido->Q_VerificaPermissao.active() &&
                       !F_DigitacaoPedido->Q_VerificaPermissao.isEmpty() &&
                       F_DigitacaoPedido->Q_VerificaPermissao.fieldByName("VISUALIZAR_PEDIDOS").asFloat() != 0;
    sql = QStringLiteral(
        "SELECT DISTINCT E.CODIGO_ENTIDADE \"Código\", E.FANTASIA \"Nome Fantasia\"\n"
        "  FROM VARNO_VEN.V_ENTIDADE E, VARNO_FIN.REPRESENTANTE R, VARNO_FIN.REGIAO_REPRESENTANTE RR,\n"
        "       VARNO_FIN.REGIAO_VENDA RV, VARNO_FIN.REGIAO_USUARIO RU\n"
        " WHERE R.ID_ENTIDADE = E.ID_ENTIDADE\n"
        "   AND RR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
        "   AND RV.SEQUENCIAL_REGIAO_VENDA = RR.SEQUENCIAL_REGIAO_VENDA\n"
        "   AND RU.SEQUENCIAL_REGIAO_VENDA = RR.SEQUENCIAL_REGIAO_VENDA");
    if (!todas) sql += "\n   AND RU.USERNAME = USER";
    const double regiao = val("SEQUENCIAL_REGIAO_VENDA").asFloat();
    if (regiao != 0) sql += "\n   AND RR.SEQUENCIAL_REGIAO_VENDA = " + inteiro(db::Value(regiao));
    if (!val("CODIGO_ENTIDADE_CLIENTE").isNull()) {
      comCliente = true;
      sql += QStringLiteral(
                 "\n   AND EXISTS (SELECT 1 FROM VARNO_FIN.CLIENTE_REPRESENTANTE CR, VARNO_FIN.CLIENTE CL, "
                 "VARNO_VEN.ENTIDADE EC\n"
                 "                WHERE CR.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE\n"
                 "                  AND CL.CODIGO_CLIENTE = CR.CODIGO_CLIENTE AND EC.ID_ENTIDADE = CL.ID_ENTIDADE\n"
                 "                  AND CR.DATA_EXCLUSAO IS NULL AND CR.USUARIO_EXCLUSAO IS NULL\n"
                 "                  AND EC.CODIGO_ENTIDADE = ") +
             inteiro(val("CODIGO_ENTIDADE_CLIENTE")) + ")";
    }
  }
  const db::Value v = pesquisa(QStringLiteral("Agente"), sql, 1, 2, 3, parametros);
  if (v.isNull()) return;
  escolhe("CODIGO_ENTIDADE_REPRESENTANTE", v);
  DBEdit1Exit();
  if (comCliente) DBEdit4Exit();
}

// ------------------------------------------------------------------ opening

void AbreDetalhePedido(TF_DigitacaoPedido& lista, bool novo) {
  TF_DigitacaoPedido* anterior = F_DigitacaoPedido;
  F_DigitacaoPedido = &lista;
  auto editor = std::make_unique<TF_DigitacaoPedidoDetalhe>(&lista);
  F_DigitacaoPedidoDetalhe = editor.get();
  editor->MainTable = &lista.MainTable;
  // the items are read afresh; the Sefaz release waits for the order's own situation
  editor->realiza_consulta = 1;
  editor->btnHabilitaPedido->setEnabled(false);
  try {
    if (!lista.MainTable.active()) lista.MainTable.open();
    if (novo) lista.MainTable.append();
    else if (!lista.MainTable.isEmpty()) lista.MainTable.edit();
    editor->showModal();
  } catch (...) {
    editor.reset();
    F_DigitacaoPedido = anterior ? anterior : &lista;
    throw;
  }
  editor.reset();
  F_DigitacaoPedido = anterior ? anterior : &lista;
}

void RegistraDetalhePedido() {
  TF_DigitacaoPedido::AbreAlteracaoPedido = [](TF_DigitacaoPedido& l) { AbreDetalhePedido(l, false); };
  TF_DigitacaoPedido::AbreNovoPedido = [](TF_DigitacaoPedido& l) { AbreDetalhePedido(l, true); };
  TF_DigitacaoPedido::ZeraIndicePedido = [] { IndiceDolarPedido = 0; };
}

}  // namespace varno::orders

namespace varno::orders {

// ------------------------------------------------------------------ customer credit

void TF_DigitacaoPedidoDetalhe::ajustaPainelSituacaoCliente() {
  // The panel's heights follow the request button and the payment and due-date panels, never
  // below what their rows need at this screen's font (or the figures are drawn over each other).
  const AlturasPainelCliente a =
      AlturasPainelSituacaoCliente(!B_SolicitaCredito->isHidden(), B_SolicitaCredito->sizeHint().height());
  auto fixa = [](QWidget* w, int altura) {
    w->setMinimumHeight(0);
    w->setMaximumHeight(QWIDGETSIZE_MAX);
    w->setFixedHeight(std::max(altura, w->minimumSizeHint().height()));
  };
  fixa(pnlVencimentos, a.vencimentos);
  fixa(pnlSituacao, a.situacao);
  const int grupo = AlturaGrupoSituacaoCliente(!pnlSituacaoPagamento->isHidden(),
                                               pnlSituacaoPagamento->sizeHint().height(),
                                               !pnlVencimentos->isHidden(), pnlVencimentos->maximumHeight());
  gbSituacaoCliente->setMinimumHeight(0);
  gbSituacaoCliente->setMinimumHeight(std::max(grupo, gbSituacaoCliente->minimumSizeHint().height()));
}

void TF_DigitacaoPedidoDetalhe::atualizaCreditoCliente() {
  ajustaPainelSituacaoCliente();
  Q_Credito_Cliente.close();
  Q_Cliente.close();
  Q_Cliente.paramByName("CODIGO_ENTIDADE").setValue(val("CODIGO_ENTIDADE_CLIENTE"));
  Q_Cliente.paramByName("CODIGO_EMPRESA").setValue(val("CODIGO_EMPRESA"));
  Q_Cliente.open();
  if (Q_Cliente.isEmpty() || Q_Cliente.fieldByName("CODIGO_CLIENTE").isNull()) return;
  const double cliente = Q_Cliente.fieldByName("CODIGO_CLIENTE").asFloat();
  const bool replicado = vUtilizaLimiteCreditoRpl.asFloat() == 1;
  Q_Credito_Cliente.sql().setText(replicado ? sql::kCreditoClienteRPL : sql::kCreditoCliente);
  if (replicado && !vExecutouAtualizacaoLimiteCredCliente && !txt(val("CODIGO_ENTIDADE_CLIENTE")).trimmed().isEmpty()) {
    // Up to three attempts a second apart. Each runs in a transaction of its own unless the
    // editor's save has one open: that one is joined and never committed here.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
      try {
        db::Transacao t;
        const double atualizou = prcAtualizaHistCreditoCliente(cliente, val("CODIGO_EMPRESA").asFloat());
        t.commit();
        if (atualizou == 1) break;
      } catch (const ui::Abort&) {
        throw;
      } catch (const std::exception&) {
        if (esperaTentativaMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(esperaTentativaMs));
      }
    }
    vExecutouAtualizacaoLimiteCredCliente = true;
  }
  auto par = [&](const char* nome, const db::Value& v, db::FieldType tipo) {
    if (db::Param* p = Q_Credito_Cliente.params().find(nome)) {
      p->setDataType(tipo);
      p->setValue(v);
    }
  };
  par("CODIGO_CLIENTE", db::Value(cliente), db::FieldType::Float);
  par("DATA_ENTREGA", val("DATA_ENTREGA"), db::FieldType::DateTime);
  par("SEQUENCIAL_CONDICAO_PAGAMENTO", db::Value(val("SEQUENCIAL_CONDICAO_PAGAMENTO").asFloat()), db::FieldType::Float);
  par("CODIGO_EMPRESA", db::Value(val("CODIGO_EMPRESA").asFloat()), db::FieldType::Float);
  par("SEQUENCIAL_CATEGORIA_PEDIDO", db::Value(val("SEQUENCIAL_CATEGORIA_PEDIDO").asFloat()), db::FieldType::Float);
  par("SEQUENCIAL_PEDIDO", db::Value(val("SEQUENCIAL_PEDIDO").asFloat()), db::FieldType::Float);
  Q_Credito_Cliente.open();
}

void TF_DigitacaoPedidoDetalhe::Q_Credito_ClienteAfterOpen(db::Dataset& d) {
  for (const char* n : {"VALOR_LIMITE_PEDIDO_REDE", "VALOR_LIMITE_PEDIDO", "VALOR_DEBITO_TOTAL", "VALOR_CREDITO_TOTAL",
                        "VALOR_DISPONIVEL", "VALOR_DISPONIVEL_EXIBICAO", "VALOR_DEBITO_FINANCEIRO",
                        "VALOR_TOLERANCIA_CTG", "VALOR_DEBITO_PEDIDOS_PENDENTES", "VALOR_DEBITO_PED_EXIBICAO"})
    if (db::Field* f = d.findField(n)) f->setDisplayFormat("#,###,###,##0.00");
  if (d.isEmpty()) return;
  // An outdated history shows its observation in red; a balance used up in red.
  QPalette obs = dbObsAtualizacaoLimiteCredito->palette();
  obs.setColor(QPalette::Text, d.fieldByName("SITUACAO_ATUALIZACAO").asFloat() != 0 ? QColor(Qt::black)
                                                                                     : QColor(Qt::red));
  dbObsAtualizacaoLimiteCredito->setPalette(obs);
  const bool semSaldo = d.fieldByName("VALOR_DISPONIVEL").asFloat() <= 0;
  for (ui::DbText* t : {dbSaldoC, dbSaldoR}) {
    QPalette p = t->palette();
    p.setColor(QPalette::WindowText, semSaldo ? QColor(Qt::red) : QColor(0, 0, 128));
    t->setPalette(p);
  }
  const bool fornecedor = d.fieldByName("FORMA_ANALISE_CREDITO").asFloat() == 2;
  if (fornecedor) {
    // Analysis by an outside credit supplier: its logo, no refresh and no request here.
    pnlLogoAnaliseCredito->show();
    dbObsAtualizacaoLimiteCredito->hide();
    btnAtualizaLimiteCredito->hide();
    B_SolicitaCredito->hide();
    mostraLogoAnaliseCredito(d.fieldByName("CODIGO_CLIENTE").value());
  } else {
    pnlLogoAnaliseCredito->hide();
    Q_LogoAnaliseCredito.close();
    imgFoto->clear();
    const bool replicado = vUtilizaLimiteCreditoRpl.asFloat() == 1;
    dbObsAtualizacaoLimiteCredito->setVisible(replicado);
    btnAtualizaLimiteCredito->setVisible(replicado);
    ajustaBotaoSolicitaCredito();
  }
  ajustaPainelSituacaoCliente();
}

void TF_DigitacaoPedidoDetalhe::ajustaBotaoSolicitaCredito() {
  Q_ValidaBotaoSolicitaCredito.close();
  Q_ValidaBotaoSolicitaCredito.paramByName("CODIGO_EMPRESA").setValue(common::RetornaEmpresa());
  Q_ValidaBotaoSolicitaCredito.open();
  const bool podeSolicitar = !Q_ValidaBotaoSolicitaCredito.isEmpty() &&
                             Q_ValidaBotaoSolicitaCredito.fieldByName("SOLICITAR_CREDITO").asFloat() == 1;
  // Never a button that does nothing: without the request screen it stays disabled.
  B_SolicitaCredito->setEnabled(podeSolicitar && static_cast<bool>(SolicitaCredito));
  B_SolicitaCredito->setToolTip(podeSolicitar
                                    ? QString::fromUtf8("Criar Solicitação de Crédito")
                                    : QString::fromUtf8("Você não possui permissão para Solicitar Crédito!"));
  B_SolicitaCredito->setVisible(!Q_ValidaBotaoSolicitaCredito.isEmpty() &&
                                Q_ValidaBotaoSolicitaCredito.fieldByName("ATIVAR_CONTROLE_ANALI_CREDITO").asFloat() ==
                                    1);
}

void TF_DigitacaoPedidoDetalhe::mostraLogoAnaliseCredito(const db::Value& codigoCliente) {
  Q_LogoAnaliseCredito.close();
  Q_LogoAnaliseCredito.paramByName("CODIGO_CLIENTE").setValue(codigoCliente);
  Q_LogoAnaliseCredito.open();
  imgFoto->clear();
  if (Q_LogoAnaliseCredito.isEmpty() || Q_LogoAnaliseCredito.fieldByName("SUPPLIER_LOGOTIPO").isNull()) return;
  const std::string bytes = Q_LogoAnaliseCredito.fieldByName("SUPPLIER_LOGOTIPO").asString();
  QImage logo;
  // A picture that cannot be read leaves the panel empty; the figures are what matters.
  if (!logo.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) return;
  imgFoto->setPixmap(QPixmap::fromImage(logo.scaled(160, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TF_DigitacaoPedidoDetalhe::UltrapassouLimiteCredito(double valorPendente, bool atualizaItem) {
  if (txt(val("TIPO_ESPECIE_COBRANCA")) == "CT") return false;
  if (!Q_Credito_Cliente.active() || vUtilizaLimiteCreditoRpl.asFloat() != 1) atualizaCreditoCliente();
  // Without a customer row there is no credit situation to hold the amount against.
  if (!Q_Credito_Cliente.active() || Q_Credito_Cliente.isEmpty()) return false;
  const double disponivel = Q_Credito_Cliente.fieldByName("VALOR_DISPONIVEL").asFloat();
  if (atualizaItem && Q_Item_Pedido.active() && !Q_Item_Pedido.isEmpty()) {
    if (db::Field* f = Q_Item_Pedido.findField("LIMITE_CREDITO_CLIENTE")) {
      if (!Q_Item_Pedido.isEditing()) Q_Item_Pedido.edit();
      f->setValue(db::Value(disponivel));
    }
  }
  Q_Categoria.close();
  Q_Categoria.paramByName("SEQUENCIAL_CATEGORIA_PEDIDO").setValue(val("SEQUENCIAL_CATEGORIA_PEDIDO"));
  Q_Categoria.open();
  const double bloqueioCategoria = Q_Categoria.isEmpty() ? 0 : Q_Categoria.fieldByName("BLOQUEIO_POR_LIMITE").asFloat();
  return ExcedeCredito(bloqueioCategoria, Q_Credito_Cliente.fieldByName("BLOQUEIO_LIMITE_CLIENTE").asFloat(),
                       valorPendente, disponivel);
}

bool TF_DigitacaoPedidoDetalhe::UltrapassouLimitePedido(double valorPendente) {
  if (txt(val("TIPO_ESPECIE_COBRANCA")) == "CT") return false;
  if (!Q_Credito_Cliente.active()) atualizaCreditoCliente();
  if (!Q_Credito_Cliente.active() || Q_Credito_Cliente.isEmpty()) return false;
  // A limit that cannot be read is an error for the caller, never "no limit".
  const double limite = LimitePorPedido(Q_Credito_Cliente.fieldByName("VALOR_LIMITE_PEDIDO").asFloat(),
                                        Q_Credito_Cliente.fieldByName("VALOR_LIMITE_PEDIDO_REDE").asFloat());
  return ExcedeLimitePedido(limite, val("VALOR_TOTAL").asFloat(), valorPendente);
}

bool TF_DigitacaoPedidoDetalhe::UltrapassouLimiteDia(double valorPendente) {
  if (!Q_Credito_Cliente.active()) atualizaCreditoCliente();
  if (!Q_Credito_Cliente.active() || Q_Credito_Cliente.isEmpty()) return false;
  const double rede = Q_Credito_Cliente.fieldByName("VALOR_LIMITE_PEDIDO_REDE").asFloat();
  Q_Pedidos_Dia.close();
  Q_Pedidos_Dia.paramByName("P_CODIGO_CLIENTE").setValue(Q_Credito_Cliente.fieldByName("CODIGO_CLIENTE").value());
  Q_Pedidos_Dia.paramByName("P_SEQUENCIAL_PEDIDO").setValue(db::Value(val("SEQUENCIAL_PEDIDO").asFloat()));
  db::Param& emissao = Q_Pedidos_Dia.paramByName("P_DATA_EMISSAO");
  emissao.setDataType(db::FieldType::DateTime);
  emissao.setValue(val("DATA_EMISSAO").isNull() ? db::Value() : db::Value(val("DATA_EMISSAO").asDateTime().date()));
  Q_Pedidos_Dia.paramByName("LIMITE_REDE").setValue(db::Value(rede));
  Q_Pedidos_Dia.open();
  const double limite =
      LimitePorPedido(Q_Credito_Cliente.fieldByName("VALOR_LIMITE_PEDIDO").asFloat(), rede);
  return ExcedeLimiteDia(limite, Q_Pedidos_Dia.fieldByName("VALOR_TOTAL").asFloat(), val("VALOR_TOTAL").asFloat(),
                         valorPendente);
}

void TF_DigitacaoPedidoDetalhe::exibeLimitesRede() {
  const bool rede = Q_Cliente.active() && !Q_Cliente.isEmpty() && !Q_Cliente.fieldByName("CGC_MATRIZ").isNull() &&
                    Q_Cliente.fieldByName("IGNORAR_LIMITE_CREDITO_MATRIZ").asFloat() != 1;
  for (ui::DbText* t : {dbLimitePedidoR, dbLimiteCreditoR, dbTolLimiteCreditoR, dbDebitoR, dbSaldoR, dbPedPendenteR})
    t->setVisible(rede);
  for (ui::DbText* t : {dbLimiteCreditoC, dbTolLimiteCreditoC, dbSaldoC, dbLimitePedidoC, dbPedPendenteC})
    t->setVisible(!rede);
  if (rede) {
    ckbDistribuicaoRede->setEnabled(!derivado());
  } else {
    if (pedido().isEditing() && val("DISTRIBUICAO_REDE").asFloat() != 0) setVal("DISTRIBUICAO_REDE", db::Value(0));
    ckbDistribuicaoRede->setEnabled(false);
  }
}

void TF_DigitacaoPedidoDetalhe::B_SolicitaCreditoClick() {
  if (val("CODIGO_ENTIDADE_CLIENTE").isNull()) {
    ui::prompts().information(QString::fromUtf8("É Necessário Selecionar um Cliente Para Solicitar Crédito"));
    if (podeFocar(DBEdit4)) DBEdit4->setFocus();
    ui::silentAbort();
  }
  if (!SolicitaCredito) return;  // the button is disabled then
  SolicitaCredito(*this, val("CODIGO_CLIENTE").asFloat());
}

void TF_DigitacaoPedidoDetalhe::btnAtualizaLimiteCreditoClick() {
  if (ui::prompts().message(ui::MsgKind::Warning,
                            QString::fromUtf8("Deseja sincronizar os dados do cliente (Informações de Crédito) de "
                                              "acordo com a Matriz?"),
                            ui::MsgButtons::YesNo, QString::fromUtf8(".:: Atenção ::.")) != ui::mrYes)
    return;
  if (txt(val("CODIGO_CLIENTE")).trimmed().isEmpty()) {
    ui::prompts().message(ui::MsgKind::Warning,
                          QString::fromUtf8("É necessário informar o cliente para poder atualizar a Situação !!"),
                          ui::MsgButtons::Ok, QString::fromUtf8(".:: Advertência ::."));
    if (podeFocar(DBEdit4)) DBEdit4->setFocus();
    else Panel_AgenteCliente->setFocus();
    return;
  }
  if (vExecutouAtualizacaoLimiteCredCliente &&
      ui::prompts().message(ui::MsgKind::Warning,
                            QString::fromUtf8("O cliente deste pedido já atualizou os dados recentemente. Deseja "
                                              "realmente atualizar os dados novamente?"),
                            ui::MsgButtons::YesNo, QString::fromUtf8(".:: Advertência ::.")) == ui::mrYes)
    vExecutouAtualizacaoLimiteCredCliente = false;
  atualizaCreditoCliente();
}

// ------------------------------------------------------------------ the list's save

void TF_DigitacaoPedidoDetalhe::preencheContexto(ContextoGravacao& ctx) {
  ctx.especiePagamentoCliente = especie_pagamento_cliente;
  ctx.promocionalAte = promocional_ate;
  ctx.especialAte = especial_ate;
  ctx.financeiroAte = financeiro_ate;
  ctx.modificaItem = modifica_item;
  // The panels are shown on these grounds by the exits and the show set-up.
  ctx.reservaNumeroNota = !pnlNumeroReservado->isHidden();
  ctx.exigeNotaDevolucao = !pnlNotaDevolucao->isHidden();
  ctx.pedidoExportacao = PageControl1->isTabVisible(PageControl1->indexOf(Tab_Exp));
  ctx.itensPedido = Q_Item_Pedido.active() ? Q_Item_Pedido.recordCount() : 0;
  ctx.tabelaAlteravel = B_TabelaPreco->isEnabled();
  ctx.localEntrega = val("SEQUENCIAL_LOCAL_ENTREGA");
  ctx.ativaConsultaSEFAZ = [this](double categoria) { return ativaConsultaSEFAZ(categoria); };
  ctx.ultrapassouLimiteCredito = [this] { return UltrapassouLimiteCredito(0, false); };
  ctx.ultrapassouLimitePedido = [this] { return UltrapassouLimitePedido(0); };
}

void TF_DigitacaoPedidoDetalhe::mostraEfeitos(const EfeitosTela& e) {
  if (e.situacaoSefaz) {
    txtSituacaoConsultaSefaz->setText(TextoSituacaoSefaz(*e.situacaoSefaz));
    btnHabilitaPedido->setEnabled(*e.situacaoSefaz == "N");
  }
  if (e.painelRemessa) tabRemessaContaOrdemPanelSituacaoSEFAZ->setVisible(*e.painelRemessa);
}

void TF_DigitacaoPedidoDetalhe::aplicaRecusa(const Recusa& r) {
  if (r.invalidaCategoria) Categoria_OK = false;
  switch (r.foco) {
    case CampoPedido::Nenhum: break;
    case CampoPedido::Categoria:
      if (podeFocar(DBEdit3)) DBEdit3->setFocus();
      break;
    case CampoPedido::EquipeVenda:
      if (podeFocar(dbEquipeVenda)) dbEquipeVenda->setFocus();
      break;
    case CampoPedido::Agente:
      if (podeFocar(DBEdit1)) DBEdit1->setFocus();
      else PageControl1->setFocus();
      break;
    case CampoPedido::EspecieCobranca:
      setCampoHabilitado(DBEdit11, B_EspeciePagamento, true);
      DBEdit11->setReadOnly(false);
      if (podeFocar(DBEdit11)) DBEdit11->setFocus();
      break;
    case CampoPedido::Porto:
      PageControl1->setCurrentWidget(Tab_Exp);
      if (podeFocar(DBEdit14)) DBEdit14->setFocus();
      break;
    case CampoPedido::NotaDevolucao:
      if (podeFocar(DBNotaDevolucao)) DBNotaDevolucao->setFocus();
      break;
    case CampoPedido::DataEntrega:
      CheckBox1->setChecked(true);
      OstrelDBDateTimeEdit1->setEnabled(true);
      if (podeFocar(OstrelDBDateTimeEdit1)) OstrelDBDateTimeEdit1->setFocus();
      break;
  }
}

bool TF_DigitacaoPedidoDetalhe::dataEntregaMarcada() const { return CheckBox1->isChecked(); }

void TF_DigitacaoPedidoDetalhe::depoisDePostar(bool marcada) {
  setCampoHabilitado(DBEdit5, B_TabelaPreco, false);
  QPalette p = DBEdit5->palette();
  p.setColor(QPalette::Base, palette().color(QPalette::Button));
  DBEdit5->setPalette(p);
  if (marcada) return;
  for (QWidget* w : {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(dbEquipeVenda),
                     static_cast<QWidget*>(Panel_AgenteCliente), static_cast<QWidget*>(PageControl1)})
    if (podeFocar(w)) {
      w->setFocus();
      break;
    }
}

}  // namespace varno::orders
