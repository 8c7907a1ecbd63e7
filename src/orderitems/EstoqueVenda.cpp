// Stock available for an item and its FIFO campaign.
#include "orderitems/EstoqueVenda.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QToolButton>
#include <memory>

#include "common/RotinasBanco.h"
#include "forms/U_PesquisaGlobal5.h"
#include "orderitems/EstoqueVenda_Sql.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "platform/db/DateTime.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Prompts.h"

namespace varno::orderitems {

namespace {
// Fills the two stock boxes of the item form and handles its FIFO campaign field. The constructor
// ties one query to each box and installs callbacks in the form, so the form decides when stock,
// quota and campaign offer are read. The commercial stock query gets its statement on each read
// from a configured version, while the quota query keeps one statement and gets new parameters.
// Choosing or leaving a campaign validates it against the order's issue date, updates the item's
// description and price, and then rereads the quota. All of this works on the form's current item
// and order rows and on its sequencial_produto.
QString texto(const std::string& s) { return QString::fromStdString(s); }
// Cuts the time of day, so that an order issued at 14:30 is compared by its day alone. A null date
// is passed on as null.
db::Value data(const db::Value& v) { return v.isNull() ? v : db::Value(v.asDateTime().date()); }

// Builds the same layout for both boxes, so each query must supply DISPONIVEL_PESO and
// UNIDADE_MEDIDA; only the volume column differs. The button is handed back through the reference,
// and the box owns the widgets.
void figuras(QGroupBox* caixa, ui::DataSource* ds, const char* volumes, QToolButton*& botao, const char* nomeBotao) {
  auto* f = new QFormLayout(caixa);
  f->addRow(QStringLiteral("Volumes"), new ui::DbText(ds, QString::fromUtf8(volumes), caixa));
  f->addRow(QStringLiteral("Quantidade"), new ui::DbText(ds, QStringLiteral("DISPONIVEL_PESO"), caixa));
  f->addRow(QString(), new ui::DbText(ds, QStringLiteral("UNIDADE_MEDIDA"), caixa));
  botao = new QToolButton(caixa);
  botao->setObjectName(QString::fromUtf8(nomeBotao));
  botao->setText(QStringLiteral("Atualizar"));
  f->addRow(botao);
}
}  // namespace

// Only version 2 selects the commercial statement. Any other configured number, 0 included, falls
// to the production one.
const char* sqlEstoqueVenda(int versao) { return versao == 2 ? sql::EstoqueVendaComercial : sql::EstoqueVendaProducao; }

EstoqueVenda::EstoqueVenda(TF_DigitacaoPedidoDetalheProduto& tela) : QObject(&tela), tela_(tela) {
  setObjectName(QStringLiteral("EstoqueVenda"));
  Q_Estoque_venda.setName("Q_Estoque_venda");
  Q_Disponibilidade.setName("Q_Disponibilidade");
  Q_Disponibilidade.sql().setText(sql::DisponibilidadeCota);
  DS_Estoque_venda.setDataset(&Q_Estoque_venda);
  DS_Disponibilidade.setDataset(&Q_Disponibilidade);
  // Formats are set after each open because they belong to the fields of the opened query, whose
  // statement can change between reads.
  Q_Estoque_venda.afterOpen = [](db::Dataset& q) {
    q.fieldByName("DISPONIVEL_PESO").setDisplayFormat(",0.000");
    q.fieldByName("DISPONIVEL_CAIXA").setDisplayFormat(",0.000");
  };
  Q_Disponibilidade.afterOpen = [](db::Dataset& q) {
    q.fieldByName("DISPONIVEL_PESO").setDisplayFormat(",0.000");
    q.fieldByName("DISPONIVEL").setDisplayFormat(",0.000");
  };
  // Both calls must come before the connections below, since they create the buttons that are
  // connected.
  figuras(&tela.gbEstoqueComercial(), &DS_Estoque_venda, "DISPONIVEL_CAIXA", ui_.btnAtualizaEstoque,
          "btnAtualizaEstoque");
  figuras(&tela.gbEstoqueVendas(), &DS_Disponibilidade, "DISPONIVEL", ui_.SpeedButton1, "SpeedButton1");
  ui::connectGuarded(ui_.btnAtualizaEstoque, &QToolButton::clicked, this,
                     [this](auto&&...) { btnAtualizaEstoqueClick(); });
  ui::connectGuarded(ui_.SpeedButton1, &QToolButton::clicked, this, [this](auto&&...) { SpeedButton1Click(); });
  ui::connectGuarded(&tela.B_Campanha(), &QToolButton::clicked, this, [this](auto&&...) { B_CampanhaClick(); });
  tela.edtI_CamanhaFIFO().onExit = [this](QWidget*) { edtI_CamanhaFIFOExit(); };
  // The form's earlier key handler is kept and receives every key except F3 on the campaign field,
  // which opens the search and is marked as handled.
  auto teclas = tela.onKeyDown;
  tela.onKeyDown = [this, teclas](QWidget* alvo, QKeyEvent* e, bool& tratado) {
    if (e->key() == Qt::Key_F3 && alvo == &tela_.edtI_CamanhaFIFO()) {
      B_CampanhaClick();
      tratado = true;
    } else if (teclas) {
      teclas(alvo, e, tratado);
    }
  };
  // The search is a replaceable function, so B_CampanhaClick does not depend on the dialog itself.
  // Each search makes its own dialog, which is destroyed on return.
  pesquisa = [this](const QString& caption, const QString& sql, const db::ParamValues& params) -> db::Value {
    auto dialogo = std::make_unique<forms::TF_PesquisaGlobal5>(&tela_);
    dialogo->setWindowTitle(caption);
    return dialogo->Open(sql, 1, 2, 3, forms::pgWordSearch, QString(), params);
  };
  tela.Estoque_Vendas = [this](double codigo) { Estoque_Vendas(codigo); };
  // Gives the current stock as volumes first and weight second, for example 12 and 240. No value
  // means that no stock row is loaded, which the form can tell apart from a row showing zero.
  tela.linhaEstoque = [this]() -> std::optional<std::pair<double, double>> {
    if (!Q_Estoque_venda.active() || Q_Estoque_venda.isEmpty()) return std::nullopt;
    return std::make_pair(Q_Estoque_venda.fieldByName("DISPONIVEL_CAIXA").asFloat(),
                          Q_Estoque_venda.fieldByName("DISPONIVEL_PESO").asFloat());
  };
  tela.ofertaCampanha = [this] { ofertaCampanha(); };
  // The quota is refreshed on its own occasions (item shown, product found, campaign left, its
  // button), never with the commercial stock; every product exit starts without the last
  // product's quota, so an exit refused half-way shows none rather than another product's.
  tela.fechaEstoqueVenda = [this] { Q_Estoque_venda.close(); };
  // With true the quota is read again for the current item; with false it is only closed, which
  // empties the box.
  tela.disponibilidade = [this](bool reabre) {
    if (reabre)
      abreDisponibilidade();
    else
      Q_Disponibilidade.close();
  };
}

// The dataset is taken from the form's data source on each call, so DS_Item must already have one
// when any routine here runs.
db::Dataset& EstoqueVenda::item() { return *tela_.DS_Item.dataset(); }
db::Dataset& EstoqueVenda::pedido() { return tela_.itensPedido().editor().pedido(); }

void EstoqueVenda::Estoque_Vendas(double codigoProduto) {
  // Nothing is read while the box is hidden, and the query then keeps whatever state it had.
  if (!tela_.gbEstoqueComercial().isHidden()) {
    Q_Estoque_venda.close();
    const int versao = static_cast<int>(common::RetornaConfiguracao("VERSAO_ESTOQUE_COMERCIAL").asFloat());
    // The statement is set before the parameters because they belong to its text. CODIGO_EMPRESA
    // is filled only for statements other than version 2.
    Q_Estoque_venda.sql().setText(sqlEstoqueVenda(versao));
    if (versao != 2) Q_Estoque_venda.paramByName("CODIGO_EMPRESA").setValue(pedido().fieldByName("CODIGO_EMPRESA").value());
    // Codes are held as floating-point numbers but sent as whole-number text, so 1234.0 goes out
    // as "1234" with no decimal part.
    Q_Estoque_venda.paramByName("CODIGO_ALMOXARIFADO")
        .setAsString(std::to_string(static_cast<long long>(tela_.Codigo_Almoxarifado)));
    Q_Estoque_venda.paramByName("CODIGO_PRODUTO").setAsString(std::to_string(static_cast<long long>(codigoProduto)));
    // The shipping date, else the delivery date, else the server's today.
    db::Value embarque = pedido().fieldByName("DATA_EMBARQUE").value();
    if (embarque.isNull()) embarque = pedido().fieldByName("DATA_ENTREGA").value();
    if (embarque.isNull()) embarque = db::Value(common::RetornaDataHoraServidor().date());
    Q_Estoque_venda.paramByName("DATA_EMBARQUE").setValue(embarque);
    Q_Estoque_venda.open();
  }
}

void EstoqueVenda::btnAtualizaEstoqueClick() {
  Q_Estoque_venda.close();
  const QString codigo = tela_.textoProduto();
  if (!codigo.isEmpty()) Estoque_Vendas(codigo.toDouble());
  // With no product typed, the last statement is opened again with the parameters it still holds.
  // Its text is empty until Estoque_Vendas has run once, and then there is nothing to open.
  if (!Q_Estoque_venda.sql().text().empty()) Q_Estoque_venda.open();
}

// Repeats the last quota read with the same parameters, so changes made to the item since then are
// not picked up here. A null product means that abreDisponibilidade has not bound anything yet.
void EstoqueVenda::SpeedButton1Click() {
  if (Q_Disponibilidade.paramByName("p_sequencial_produto").value().isNull()) return;
  Q_Disponibilidade.close();
  Q_Disponibilidade.open();
}

void EstoqueVenda::abreDisponibilidade() {
  Q_Disponibilidade.close();
  const double produto = item().fieldByName("SEQUENCIAL_PRODUTO").asFloat();
  // The item row's own key comes first, and the form's sequencial_produto stands in while the row
  // has none. A row with 0 and a form with 873 reads the quota of 873; if both are 0 the query
  // stays closed and no old figures remain.
  const double chave = produto != 0 ? produto : tela_.sequencial_produto;
  if (chave == 0) return;
  Q_Disponibilidade.paramByName("p_codigo_empresa").setValue(pedido().fieldByName("CODIGO_EMPRESA").value());
  Q_Disponibilidade.paramByName("p_sequencial_produto").setAsFloat(chave);
  Q_Disponibilidade.paramByName("p_sequencial_regiao_venda").setValue(pedido().fieldByName("SEQUENCIAL_REGIAO_VENDA").value());
  Q_Disponibilidade.paramByName("p_sequencial_setor_venda").setValue(pedido().fieldByName("SEQUENCIAL_SETOR_VENDA").value());
  Q_Disponibilidade.paramByName("p_data").setValue(data(pedido().fieldByName("DATA_EMISSAO").value()));
  Q_Disponibilidade.paramByName("p_id_campanha_fifo").setAsFloat(item().fieldByName("ID_CAMPANHA_FIFO").asFloat());
  Q_Disponibilidade.open();
}

// Counts the campaigns on offer for this product, representative, price table and issue date, and
// shows the campaign panel only when there is at least one.
void EstoqueVenda::ofertaCampanha() {
  db::Dataset& q = item();
  const double n =
      db::scalar(sql::OfertaCampanha,
                 {{"CODIGO_EMPRESA", pedido().fieldByName("CODIGO_EMPRESA").value()},
                  {"DATA_EMISSAO", data(pedido().fieldByName("DATA_EMISSAO").value())},
                  {"CODIGO_ENTIDADE_REPRESENTANTE", pedido().fieldByName("CODIGO_ENTIDADE_REPRESENTANTE").value()},
                  {"NUMERO_TABELA", pedido().fieldByName("NUMERO_TABELA").value()},
                  {"CODIGO_PRODUTO", db::Value(q.fieldByName("CODIGO_PRODUTO").asString())}})
          .asFloat();
  if (n > 0) {
    tela_.PnlItemPedidoCampanhaFIFO().show();
    // Focus moves only if the field can take it; it may still be off screen although its panel was
    // just shown.
    if (tela_.edtI_CamanhaFIFO().isVisible() && tela_.edtI_CamanhaFIFO().isEnabled()) tela_.edtI_CamanhaFIFO().setFocus();
  } else {
    tela_.PnlItemPedidoCampanhaFIFO().hide();
    // With nothing on offer, a campaign left in the row would stay there unseen, so it is cleared.
    // The null test avoids putting the item into edit mode when there is nothing to clear.
    if (!q.fieldByName("ID_CAMPANHA_FIFO").isNull()) {
      if (!q.isEditing()) q.edit();
      q.fieldByName("ID_CAMPANHA_FIFO").setValue(db::Value());
    }
  }
}

// Tests the campaign stored in the item row, so the row must hold the new ID before this is
// called; only the product comes from the caller.
bool EstoqueVenda::CampanhaVigente(const QString& codigoProduto) {
  return db::scalar(sql::CampanhaVigente, {{"ID_CAMPANHA_FIFO", item().fieldByName("ID_CAMPANHA_FIFO").value()},
                                           {"CODIGO_EMPRESA", pedido().fieldByName("CODIGO_EMPRESA").value()},
                                           {"DATA_EMISSAO", data(pedido().fieldByName("DATA_EMISSAO").value())},
                                           {"CODIGO_PRODUTO", db::Value(codigoProduto.toStdString())}})
             .asFloat() > 0;
}

void EstoqueVenda::B_CampanhaClick() {
  tela_.edtI_CamanhaFIFO().setFocus();
  const db::Value v = pesquisa
                          ? pesquisa(QStringLiteral("Pesquisa Campanha FIFO"), QString::fromUtf8(sql::PesquisaCampanha),
                                     {{"CODIGO_PRODUTO", db::Value(item().fieldByName("CODIGO_PRODUTO").asString())},
                                      {"DATA_EMISSAO", data(pedido().fieldByName("DATA_EMISSAO").value())},
                                      {"CODIGO_EMPRESA", pedido().fieldByName("CODIGO_EMPRESA").value()}})
                          : db::Value();
  // A search closed without a choice returns null and leaves the item as it was.
  if (v.isNull()) return;
  db::Dataset& q = item();
  if (!q.isEditing()) q.edit();
  q.fieldByName("ID_CAMPANHA_FIFO").setValue(v);
  // A campaign picked from the search goes through the same checks as one typed by hand, so
  // description, price and quota are updated in one place.
  edtI_CamanhaFIFOExit();
}

void EstoqueVenda::edtI_CamanhaFIFOExit() {
  db::Dataset& q = item();
  const QString codigo = texto(q.fieldByName("CODIGO_PRODUTO").asString());
  // The product key is refreshed first because abreDisponibilidade falls back on it when the item
  // row has none.
  if (!codigo.isEmpty()) tela_.sequencial_produto = tela_.RetornaSequencialProduto(codigo.toDouble());
  const double campanha = q.fieldByName("ID_CAMPANHA_FIFO").asFloat();
  if (campanha != 0) {
    const db::Value descricao = db::scalar("SELECT DESCRICAO FROM VARNO_VEN.CAMPANHA_FIFO WHERE ID_CAMPANHA_FIFO = :ID",
                                           {{"ID", campanha}});
    // A null description can mean an unknown campaign or one stored without a description. The
    // count separates the two: a stored campaign goes on to the date check, an unknown one to the
    // branch below.
    if (!descricao.isNull() || db::scalar("SELECT COUNT(1) FROM VARNO_VEN.CAMPANHA_FIFO WHERE ID_CAMPANHA_FIFO = :ID",
                                          {{"ID", campanha}}).asFloat() > 0) {
      // A campaign out of its dates is reported and the focus goes back to the field before any
      // description or price is written to the item.
      if (!CampanhaVigente(codigo)) {
        ui::prompts().warning(QStringLiteral("Data de vigência da campanha ") + QString::number(static_cast<long long>(campanha)) +
                              QStringLiteral(" está fora da data de emissão deste pedido!"));
        tela_.edtI_CamanhaFIFO().setFocus();
        ui::silentAbort();
      }
      if (!q.isEditing()) q.edit();
      q.fieldByName("DESCRICAO_CAMPANHA").setValue(descricao);
      // The price is worked out again once the campaign has been accepted, with its ID already in
      // the item row.
      q.fieldByName("VALOR_UNITARIO").setAsFloat(tela_.calculaPrecoItem());
    } else if (tela_.edtI_CamanhaFIFO().isVisible() && tela_.edtI_CamanhaFIFO().isEnabled()) {
      ui::prompts().warning(QStringLiteral("Não foi localizado Campanha. Por favor verifique."));
      if (!q.isEditing()) q.edit();
      q.fieldByName("DESCRICAO_CAMPANHA").setValue(db::Value());
      tela_.edtI_CamanhaFIFO().setFocus();
      ui::silentAbort();
    }
  } else if (!q.fieldByName("DESCRICAO_CAMPANHA").isNull()) {
    if (!q.isEditing()) q.edit();
    q.fieldByName("DESCRICAO_CAMPANHA").setValue(db::Value());
  }
  // The quota comes last so that it is read with the campaign now in the row. It is skipped when
  // no product is typed or when the typed code has no product key.
  if (!tela_.textoProduto().isEmpty() &&
      tela_.RetornaSequencialProduto(tela_.textoProduto().toDouble()) != 0)
    abreDisponibilidade();
}

}  // namespace varno::orderitems
