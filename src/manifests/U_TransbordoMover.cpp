/*
 * Moves orders and their authorised invoices between a parent manifest and its transshipment
 * child, in either direction. `Mostra` picks the mode: the assembly screen pointed at the child,
 * or this form with the parent's list above and the child's below. In invoices mode the user marks
 * rows, and `move` groups them by order and hands each order to `MoveNotasTransbordo`, which
 * checks it against the database again before writing. Refusals are gathered and shown together,
 * and both lists are then reloaded. Both lists run the same statement and differ only in the
 * manifest number, which is read from the header form's datasets when it is needed.
 */
#include "manifests/U_TransbordoMover.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "manifests/U_MontagemRomaneio.h"
#include "manifests/U_MovimentoPedido.h"
#include "manifests/U_RomaneioTransbordo.h"
#include "manifests/U_RomaneioTransbordo_Sql.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "platform/db/DbError.h"
#include "platform/db/Transacao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Prompts.h"

namespace varno::manifests {

TF_Romaneio_Detalhe_Pedido_Transbordo* F_Romaneio_Detalhe_Pedido_Transbordo = nullptr;

namespace {

using db::Value;

// Keys travel as doubles; rounding to a whole number keeps decimals and exponents out of the
// messages. 1234567 gives "1234567", where Qt's default format for a double would give
// "1.23457e+06".
QString chave(double v) { return QString::number(static_cast<long long>(std::llround(v))); }

}  // namespace

// Describes the move as a `Movimento`, with the two manifests involved, a check and a write, and
// leaves the running to `ExecutaMovimento`. A returned text is the refusal to show; no value means
// the order was moved. Both lambdas refer to the arguments and locals of this call, so `m` must
// not be kept beyond it.
std::optional<QString> MoveNotasTransbordo(double pedido, const std::vector<double>& notas, double origem,
                                           double destino, db::Query* lista, db::Connection& c) {
  const QString p = chave(pedido);
  Movimento m;
  m.pedido = pedido;
  m.romaneios = {origem, destino};
  // Everything is read again through `cx`, because the user's list may be older than the data. The
  // first problem found ends the check with its message.
  m.confere = [&](db::Connection& cx) -> std::optional<QString> {
    EstadoPedido atual = LeEstadoPedido(cx, pedido);
    if (!atual.existe || atual.romaneio != origem) {
      // `visto` is what the user's list claimed, the order on `origem`, and `atual` is what the
      // database says now; the message is built from the difference between them.
      PedidoVisto visto;
      visto.numero = p;
      visto.romaneio = origem;
      atual.numero = p;  // the lists show the order by its key
      return MensagemMudancaPedido(visto, atual);
    }
    for (double n : notas) {
      // `documento` starts as the invoice's key and becomes the printed number once the row is
      // read, so the message about a deleted invoice can only show the key.
      QString documento = chave(n), mudou;
      db::withQuery(cx, [&](db::Query& q) {
        q.sql() = kSqlNotaSaidaTravada;
        q.paramByName("N").setAsFloat(n);
        q.open();
        if (q.isEmpty()) {
          mudou = QStringLiteral("foi excluída por outro usuário");
          return;
        }
        documento = QString::fromStdString(q.fieldByName("NOTA_SAIDA").asString());
        const double romaneio = q.fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
        // The tests run from the strongest reason to the weakest and only the first is reported.
        // With `origem` 10, an invoice now on manifest 12 reads "foi transferida para o Romaneio
        // 12", and one with manifest 0 reads "foi retirada do Romaneio 10". The test against the
        // list comes last and is skipped when no list was given.
        if (romaneio != origem)
          mudou = romaneio != 0 ? QStringLiteral("foi transferida para o Romaneio ") + chave(romaneio) +
                                      QStringLiteral(" por outro usuário")
                                : QStringLiteral("foi retirada do Romaneio ") + chave(origem) +
                                      QStringLiteral(" por outro usuário");
        else if (q.fieldByName("SITUACAO").asString() != "I")
          mudou = QStringLiteral("não está mais autorizada");
        else if (lista && !AindaNaLista(cx, *lista, {{"SEQUENCIAL_NOTA_SAIDA", Value(n)}}))
          mudou = QStringLiteral("não atende mais às condições da lista");
      });
      // The returns inside the query callback leave only the callback, so its verdict is carried
      // out in `mudou` and tested here. An empty text means the invoice may go.
      if (!mudou.isEmpty())
        return QStringLiteral("A Nota Fiscal ") + documento + QStringLiteral(" do Pedido ") + p + QLatin1Char(' ') +
               mudou + QStringLiteral(". Atualize a lista e verifique!");
    }
    // The order goes with every invoice the list shows for it on the manifest: an invoice
    // left behind would sit with its order elsewhere, where no list shows it again.
    std::vector<Value> todas;
    // Without a list `todas` stays empty, so the test for unmarked invoices finds nothing and lets
    // the order pass.
    if (lista)
      todas = LinhasDaLista(cx, *lista, {{"SEQUENCIAL_PEDIDO", Value(pedido)}}, "SEQUENCIAL_NOTA_SAIDA");
    // With 501 and 502 marked and the list showing 501, 502 and 503 for the order, only 503 is
    // missing. Its printed number is looked up, as the user knows the invoice by that and not by
    // its key.
    QStringList faltam;
    for (const Value& v : todas)
      if (std::find(notas.begin(), notas.end(), v.asFloat()) == notas.end())
        faltam << QString::fromStdString(
            db::scalar(cx, "SELECT NOTA_SAIDA FROM VARNO_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :N", {{"N", v}})
                .asString());
    if (!faltam.isEmpty())
      return QStringLiteral("O Pedido ") + p + QStringLiteral(" possui Nota(s) Fiscal(is) autorizada(s) não marcada(s) (") +
             faltam.join(QStringLiteral(", ")) +
             QStringLiteral("): marque todas as notas do pedido para transferi-lo.");
    return std::nullopt;
  };
  // The order and its marked invoices get the same destination through the same connection.
  // Writing one without the other would leave an order on one manifest and its invoices on
  // another.
  m.grava = [&](db::Connection& cx) {
    db::exec(cx, "UPDATE VARNO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = :DESTINO WHERE SEQUENCIAL_PEDIDO = :PEDIDO",
             {{"DESTINO", Value(destino)}, {"PEDIDO", Value(pedido)}});
    for (double n : notas)
      db::exec(cx, "UPDATE VARNO_MAT.NOTA_SAIDA SET SEQUENCIAL_ROMANEIO = :DESTINO WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA",
               {{"DESTINO", Value(destino)}, {"NOTA", Value(n)}});
  };
  return ExecutaMovimento(m, c);
}

// Refusals stand one to a line, then a blank line and the outcome. Refusals A and B with orders 7
// and 9 moved give A, B and "Pedidos transferidos: 7, 9."; with none moved the last line says so.
QString ResumoTransbordo(const QStringList& recusas, const QStringList& transferidos) {
  return recusas.join(QStringLiteral("\r")) + QStringLiteral("\r\r") +
         (transferidos.isEmpty() ? QStringLiteral("Nenhum pedido foi transferido.")
                                 : QStringLiteral("Pedidos transferidos: ") + transferidos.join(QStringLiteral(", ")) +
                                       QLatin1Char('.'));
}

// Builds the whole window in code but opens no query: the lists are loaded by `FormShow`, hooked
// to `onShow` at the end, when the manifest numbers are wanted.
TF_Romaneio_Detalhe_Pedido_Transbordo::TF_Romaneio_Detalhe_Pedido_Transbordo(TF_Romaneio_Detalhe_Transbordo& cabecalho)
    : forms::TF_Single_Form(&cabecalho), cabecalho_(cabecalho) {
  setObjectName(QStringLiteral("F_Romaneio_Detalhe_Pedido_Transbordo"));
  setWindowTitle(QStringLiteral("Transbordo de Notas Autorizadas"));
  // Only the invoices mode shows this window: system menu, minimize and maximize.
  setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint);
  // The same statement serves both lists, and `abreNotas` gives each its manifest. Cached updates
  // let `marcaNotas` and `inverteNotas` post a changed `SELECIONA` as an ordinary row edit that is
  // held in memory.
  for (db::Query* q : {&Q_NotasFiscaisAutorizadas, &Q_NovoRomaneio}) {
    q->sql() = sql::NotasFiscaisAutorizadas();
    q->setCachedUpdates(true);
  }
  Q_NotasFiscaisAutorizadas.setName("Q_NotasFiscaisAutorizadas");
  Q_NovoRomaneio.setName("Q_NovoRomaneio");
  Q_NotasFiscaisAutorizadas.setUpdateObject(&UpdateVazio);
  Q_NovoRomaneio.setUpdateObject(&UpdateVazio2);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  formLayout()->addWidget(PageControl1, 1);
  TabNotas = new QWidget(PageControl1);
  TabNotas->setObjectName(QStringLiteral("TabNotas"));
  auto* lt = new QVBoxLayout(TabNotas);
  auto* divisor = new QSplitter(Qt::Vertical, TabNotas);
  divisor->setObjectName(QStringLiteral("Splitter1"));
  lt->addWidget(divisor);

  // Both grids get identical columns, so an invoice looks the same before and after it is moved.
  auto grade = [this](const char* nome, ui::DataSource* ds, QWidget* pai) {
    auto* g = new ui::DataGrid(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setDataSource(ds);
    g->setRowSelect(false);
    struct Col {
      const char* campo;
      const char* titulo;
      bool visivel;
    };
    // The title "Código" appears three times, for the customer, the delivery sector and the charge
    // type, each just before its description. The invoice key is hidden from the user, yet `move`
    // reads it from the dataset, so the field has to stay in the statement.
    for (const Col& c : {Col{"SELECIONA", "", true},
                         Col{"SEQUENCIAL_PEDIDO", "Pedido", true},
                         Col{"DOCUMENTO", "Documento", true},
                         Col{"ESPECIE", "Espécie", true},
                         Col{"DATA_EMISSAO", "Emissão", true},
                         Col{"VALOR_TOTAL", "Valor", true},
                         Col{"CODIGO_CLIENTE", "Código", true},
                         Col{"RAZAO_SOCIAL", "Razão Social", true},
                         Col{"NOME_FANTAZIA", "Nome Fantasia", true},
                         Col{"ID_SETOR_ENTREGA", "Código", true},
                         Col{"SETOR_ENTREGA", "Setor de Entrega", true},
                         Col{"CODIGO_CIDADE", "", false},
                         Col{"CEP_LOCAL_ENTREGA", "CEP", true},
                         Col{"ENDERECO_LOCAL_ENTREGA", "Endereço", true},
                         Col{"BAIRRO_LOCAL_ENTREGA", "Bairro", true},
                         Col{"CIDADE_LOCAL_ENTREGA", "Cidade", true},
                         Col{"UF_LOCAL_ENTREGA", "UF", true},
                         Col{"ID_ESPECIE_COBRANCA", "Código", true},
                         Col{"DESCRICAO_ESPECIE_COBRANCA", "Espécie de Cobrança", true},
                         Col{"SEQUENCIAL_NOTA_SAIDA", "", false}}) {
      ui::GridColumn col;
      col.fieldName = QString::fromLatin1(c.campo);
      col.title = QString::fromUtf8(c.titulo);
      col.visible = c.visivel;
      // The mark is the only thing the user may change here; the other columns are read-only.
      col.readOnly = std::string(c.campo) != "SELECIONA";
      if (std::string(c.campo) == "SELECIONA") col.checkBox = true;
      if (std::string(c.campo) == "DATA_EMISSAO") col.alignment = Qt::AlignCenter;
      g->addColumn(col);
    }
    return g;
  };
  auto botao = [](const char* nome, const char* dica, QWidget* pai) {
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(QString::fromUtf8(dica));
    b->setText(QString::fromUtf8(dica));
    return b;
  };
  // Makes one list with its three selection buttons and stores the widgets in the members whose
  // addresses are passed in. Each call also adds a pane to the splitter, so the order of the calls
  // is the order on screen.
  auto caixa = [&](const char* nome, QGroupBox** gb, ui::DataGrid** g, const char* nomeGrade, ui::DataSource* ds,
                   QToolButton** sel, const char* nSel, QToolButton** des, const char* nDes, QToolButton** inv,
                   const char* nInv) {
    *gb = new QGroupBox(divisor);
    (*gb)->setObjectName(QString::fromLatin1(nome));
    auto* l = new QVBoxLayout(*gb);
    auto* barra = new QHBoxLayout;
    *sel = botao(nSel, "Selecionar Todos", *gb);
    *des = botao(nDes, "Desmarcar Todos", *gb);
    *inv = botao(nInv, "Inverter Seleção", *gb);
    barra->addWidget(*sel);
    barra->addWidget(*des);
    barra->addWidget(*inv);
    barra->addStretch(1);
    l->addLayout(barra);
    *g = grade(nomeGrade, ds, *gb);
    l->addWidget(*g, 1);
    divisor->addWidget(*gb);
  };
  caixa("gbNotasFiscaisAutorizadas", &gbNotasFiscaisAutorizadas, &view_NotasFiscaisAutorizadas,
        "view_NotasFiscaisAutorizadas", &DS_NotasFiscaisAutorizadas, &b_SelecionarTodosNotasFiscaisAutorizadas,
        "b_SelecionarTodosNotasFiscaisAutorizadas", &b_DesmarcarTodosNotasFiscaisAutorizadas,
        "b_DesmarcarTodosNotasFiscaisAutorizadas", &b_InverterSelecaoNotasFiscaisAutorizadas,
        "b_InverterSelecaoNotasFiscaisAutorizadas");
  // The move buttons form the second of the splitter's three panes and must be added between the
  // two `caixa` calls. `FormShow` gives its sizes in this same order.
  auto* meio = new QWidget(divisor);
  auto* lm = new QHBoxLayout(meio);
  B_AdicionaNovoRomaneio = new QPushButton(QStringLiteral("&Adiciona"), meio);
  B_AdicionaNovoRomaneio->setObjectName(QStringLiteral("B_AdicionaNovoRomaneio"));
  B_RemoveNovoRomaneio = new QPushButton(QStringLiteral("&Remove"), meio);
  B_RemoveNovoRomaneio->setObjectName(QStringLiteral("B_RemoveNovoRomaneio"));
  lm->addWidget(B_AdicionaNovoRomaneio);
  lm->addWidget(B_RemoveNovoRomaneio);
  lm->addStretch(1);
  divisor->addWidget(meio);
  caixa("gbNovoRomaneio", &gbNovoRomaneio, &view_NovoRomaneio, "view_NovoRomaneio", &DS_NovoRomaneio,
        &b_SelecionarTodosNovoRomaneio, "b_SelecionarTodosNovoRomaneio", &b_DesmarcarTodosNovoRomaneio,
        "b_DesmarcarTodosNovoRomaneio", &b_InverterSelecaoNovoRomaneio, "b_InverterSelecaoNovoRomaneio");
  PageControl1->addTab(TabNotas, QStringLiteral("Notas Fiscais Autorizadas"));

  ui::connectGuarded(B_AdicionaNovoRomaneio, &QPushButton::clicked, this,
                     [this](auto&&...) { B_AdicionaNovoRomaneioClick(); });
  ui::connectGuarded(B_RemoveNovoRomaneio, &QPushButton::clicked, this,
                     [this](auto&&...) { B_RemoveNovoRomaneioClick(); });
  // `acao` is 1 to mark all, 0 to clear all and negative to invert, which keeps the six buttons on
  // one handler.
  auto liga = [this](QToolButton* b, db::Query* q, int acao) {
    ui::connectGuarded(b, &QToolButton::clicked, this, [this, q, acao](auto&&...) {
      if (acao < 0)
        inverteNotas(*q);
      else
        marcaNotas(*q, acao);
    });
  };
  liga(b_SelecionarTodosNotasFiscaisAutorizadas, &Q_NotasFiscaisAutorizadas, 1);
  liga(b_DesmarcarTodosNotasFiscaisAutorizadas, &Q_NotasFiscaisAutorizadas, 0);
  liga(b_InverterSelecaoNotasFiscaisAutorizadas, &Q_NotasFiscaisAutorizadas, -1);
  liga(b_SelecionarTodosNovoRomaneio, &Q_NovoRomaneio, 1);
  liga(b_DesmarcarTodosNovoRomaneio, &Q_NovoRomaneio, 0);
  liga(b_InverterSelecaoNovoRomaneio, &Q_NovoRomaneio, -1);
  onShow = [this] { FormShow(); };
}

TF_Romaneio_Detalhe_Pedido_Transbordo::~TF_Romaneio_Detalhe_Pedido_Transbordo() {
  // The global is cleared only when it names this very form, so destroying one instance does not
  // unregister another.
  if (F_Romaneio_Detalhe_Pedido_Transbordo == this) F_Romaneio_Detalhe_Pedido_Transbordo = nullptr;
}

// The parent's number comes from the editor's dataset and the child's from the header form's.
// Neither is stored here, so both follow the record that is current at the time of the call.
double TF_Romaneio_Detalhe_Pedido_Transbordo::RomaneioPai() const {
  return cabecalho_.Editor().Romaneio().fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
}
double TF_Romaneio_Detalhe_Pedido_Transbordo::RomaneioFilho() const {
  return cabecalho_.Filho().fieldByName("SEQUENCIAL_ROMANEIO").asFloat();
}
double TF_Romaneio_Detalhe_Pedido_Transbordo::Empresa() const {
  // A manifest row without a company falls back on the company of the editor.
  const db::Field& e = cabecalho_.Editor().Romaneio().fieldByName("CODIGO_EMPRESA");
  return e.isNull() ? cabecalho_.Editor().Empresa() : e.asFloat();
}
bool TF_Romaneio_Detalhe_Pedido_Transbordo::ModoNotas() const {
  return cabecalho_.Editor().Romaneio().fieldByName("ALTERA_TRANSBORDO").asFloat() > 0;
}

// The assembly screen is created once and kept, but its context is filled again on each call,
// because the current child or the parent's data may have changed since the last opening.
void TF_Romaneio_Detalhe_Pedido_Transbordo::preparaMontagem() {
  if (!montagem) {
    montagem = new TF_Romaneio_Detalhe_Pedido_Romaneio(this);
    montagem->setObjectName(QStringLiteral("F_Romaneio_Detalhe_Pedido_Transbordo_Pedidos"));
    // Orders mode: system menu and minimize only.
    montagem->setWindowFlags((montagem->windowFlags() & ~Qt::WindowMaximizeButtonHint) | Qt::WindowSystemMenuHint |
                             Qt::WindowMinimizeButtonHint);
  }
  db::Dataset& r = cabecalho_.Editor().Romaneio();
  ContextoMontagem& c = montagem->contexto;
  // The load is the current child; the loading-order editor opens on it too.
  c.romaneio = RomaneioFilho();
  c.empresa = Empresa();
  c.data = r.fieldByName("DATA").asDateTime();
  // Without a departure date the manifest's own date stands in for it.
  c.dataSaida = r.fieldByName("DATA_SAIDA").isNull() ? c.data : r.fieldByName("DATA_SAIDA").asDateTime();
  c.situacao = QString::fromStdString(r.fieldByName("SITUACAO").asString());
  c.ordemCarregamentoRomaneio = cabecalho_.Editor().v_ordem_carregamento_romaneio;
  c.obrigaHorarioRecebimento = cabecalho_.Editor().v_obriga_inf_horario_recebimento;
  // The assembly screen is given the header's weight query for its totals, and the callback below
  // has the header refresh its weights when the load changes. Both point into the header form,
  // which must outlive their use.
  c.totais = &cabecalho_.Q_Peso;
  c.transbordo = true;
  TF_Romaneio_Detalhe_Transbordo* cab = &cabecalho_;
  c.cargaAlterada = [cab] { cab->AbrePedidoPeso(); };
  montagem->filtroDigitacao = filtroDigitacao;
  montagem->usuarioInclusaoRomaneio = usuarioInclusaoRomaneio;
  montagem->dataInclusaoRomaneio = dataInclusaoRomaneio;
}

// In orders mode the filter and the inclusion data are handed to the assembly screen by
// `preparaMontagem` and copied back after it closes, so the next opening starts from what the user
// left. In invoices mode this form itself is shown.
void TF_Romaneio_Detalhe_Pedido_Transbordo::Mostra() {
  if (!ModoNotas()) {
    preparaMontagem();
    TF_Romaneio_Detalhe_Pedido_Romaneio* anterior = F_Romaneio_Detalhe_Pedido_Romaneio;
    // Puts the former assembly screen back in the global on the way out, also when an error
    // escapes from the modal screen.
    struct Volta {
      TF_Romaneio_Detalhe_Pedido_Romaneio* a;
      ~Volta() { F_Romaneio_Detalhe_Pedido_Romaneio = a; }
    } volta{anterior};
    F_Romaneio_Detalhe_Pedido_Romaneio = montagem;
    montagem->showModal();
    usuarioInclusaoRomaneio = montagem->usuarioInclusaoRomaneio;
    dataInclusaoRomaneio = montagem->dataInclusaoRomaneio;
    filtroDigitacao = montagem->filtroDigitacao;
    return;
  }
  showModal();
}

void TF_Romaneio_Detalhe_Pedido_Transbordo::abreNotas() {
  // The upper list gets the parent's number and the lower one the child's. Closing first makes the
  // statement run again with the new values; marks set on the old rows are lost with them.
  for (auto [q, romaneio] : {std::pair{&Q_NotasFiscaisAutorizadas, RomaneioPai()}, std::pair{&Q_NovoRomaneio, RomaneioFilho()}}) {
    q->close();
    q->paramByName("CODIGO_EMPRESA").setAsFloat(Empresa());
    q->paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
    q->open();
  }
}

void TF_Romaneio_Detalhe_Pedido_Transbordo::FormShow() {
  setWindowTitle(QStringLiteral("Transbordo de Notas Autorizadas"));
  PageControl1->setCurrentWidget(TabNotas);
  abreNotas();
  gbNotasFiscaisAutorizadas->setTitle(QStringLiteral(" Romaneio %1 - Notas Fiscais Disponíveis ").arg(chave(RomaneioPai())));
  gbNovoRomaneio->setTitle(
      QStringLiteral(" Romaneio %1 (Novo Romaneio) - Notas Transferidas ").arg(chave(RomaneioFilho())));
  if (auto* s = findChild<QSplitter*>(QStringLiteral("Splitter1"))) {
    // A splitter that has no height yet borrows that of the tab. The upper list gets half, the
    // buttons 40 pixels and the lower list the rest: a height of 401 gives 201, 40 and 160.
    const int h = s->height() > 0 ? s->height() : TabNotas->height();
    s->setSizes({static_cast<int>(std::lround(h / 2.0)), 40, h - static_cast<int>(std::lround(h / 2.0)) - 40});
  }
}

int TF_Romaneio_Detalhe_Pedido_Transbordo::contaNotas(const db::Query& q) {
  // A closed list counts as having no marks, so `move` answers with its warning. The rows are read
  // by index, which leaves the current record where it is.
  if (!q.active()) return 0;
  const db::Field& f = q.fieldByName("SELECIONA");
  int n = 0;
  for (int i = 0; i < q.recordCount(); ++i)
    if (f.asStringAt(i) == "1") ++n;
  return n;
}

// Marks go by the invoice's key: one order may have two authorised invoices in a list.
void TF_Romaneio_Detalhe_Pedido_Transbordo::marcaNotas(db::Query& q, int valor) {
  // Nothing to walk in a closed or empty list, and leaving here also avoids saving a record
  // position that does not exist.
  if (!q.active() || q.isEmpty()) return;
  const int atual = q.recNo();
  q.disableControls();
  // Returns to the user's row and switches the controls on again, also when a post fails halfway;
  // otherwise the grid would stay frozen.
  struct Volta {
    db::Query& q;
    int atual;
    ~Volta() {
      q.setRecNo(atual);
      q.enableControls();
    }
  } volta{q, atual};
  const std::string v = valor == 1 ? "1" : "0";
  for (q.first(); !q.eof(); q.next()) {
    // Rows that already have the wanted mark are passed over, which spares a needless edit and
    // post.
    if (q.fieldByName("SELECIONA").asString() == v) continue;
    q.edit();
    q.fieldByName("SELECIONA").setAsString(v);
    q.post();
  }
}

void TF_Romaneio_Detalhe_Pedido_Transbordo::inverteNotas(db::Query& q) {
  if (!q.active() || q.isEmpty()) return;
  const int atual = q.recNo();
  q.disableControls();
  struct Volta {
    db::Query& q;
    int atual;
    ~Volta() {
      q.setRecNo(atual);
      q.enableControls();
    }
  } volta{q, atual};
  for (q.first(); !q.eof(); q.next()) {
    q.edit();
    // Only "1" counts as marked, so any other content, a blank included, becomes "1".
    q.fieldByName("SELECIONA").setAsString(q.fieldByName("SELECIONA").asString() == "1" ? "0" : "1");
    q.post();
  }
}

// Shared by both buttons, which differ in the list, the direction and the warning for an empty
// selection. Each order is moved by its own call, so a refused order does not undo those already
// moved.
void TF_Romaneio_Detalhe_Pedido_Transbordo::move(db::Query& lista, double origem, double destino,
                                                  const QString& semMarca) {
  // A mark just clicked may still be in an open edit; it is posted first so that the count and the
  // grouping below both see it.
  if (lista.state() == db::DatasetState::Edit) lista.post();
  if (contaNotas(lista) == 0) {
    ui::prompts().warning(semMarca);
    return;
  }
  // The marked invoices of each order, orders in list order.
  std::vector<std::pair<double, std::vector<double>>> porPedido;
  const db::Field& sel = lista.fieldByName("SELECIONA");
  // Rows (7, 501), (9, 502) and (7, 503) become order 7 with 501 and 503, then order 9 with 502.
  // Grouping matters because an order is refused unless all its listed invoices arrive in one
  // call.
  for (int i = 0; i < lista.recordCount(); ++i) {
    if (sel.asStringAt(i) != "1") continue;
    const double pedido = lista.fieldByName("SEQUENCIAL_PEDIDO").asFloatAt(i);
    auto it = std::find_if(porPedido.begin(), porPedido.end(), [&](const auto& x) { return x.first == pedido; });
    if (it == porPedido.end()) it = porPedido.insert(porPedido.end(), {pedido, {}});
    it->second.push_back(lista.fieldByName("SEQUENCIAL_NOTA_SAIDA").asFloatAt(i));
  }
  lista.disableControls();
  // Reloads both lists on every way out from here, after the warning has been closed. An error of
  // the reload is swallowed, because an exception leaving a destructor would end the program.
  struct Fim {
    TF_Romaneio_Detalhe_Pedido_Transbordo& f;
    db::Query& lista;
    ~Fim() {
      lista.enableControls();
      try {
        f.abreNotas();
      } catch (...) {
      }
    }
  } fim{*this, lista};
  QStringList recusas, transferidos;
  // The list must stay open and unchanged during the loop, since `MoveNotasTransbordo` checks each
  // order against it; this is why the reload waits for the end.
  for (const auto& [pedido, notas] : porPedido) {
    if (auto recusa = MoveNotasTransbordo(pedido, notas, origem, destino, &lista))
      recusas << *recusa;
    else
      transferidos << chave(pedido);
  }
  // When every order went through there is no message: the reloaded lists show the result.
  if (!recusas.isEmpty()) ui::prompts().warning(ResumoTransbordo(recusas, transferidos));
}

// Takes the marked invoices of the upper list from the parent to the child.
void TF_Romaneio_Detalhe_Pedido_Transbordo::B_AdicionaNovoRomaneioClick() {
  move(Q_NotasFiscaisAutorizadas, RomaneioPai(), RomaneioFilho(),
       QStringLiteral("Atenção! É ncessário selecionar ao menos um pedido para realizar o Transbordo."));
}

// Undoes a transshipment by the same route with list and direction reversed, so the same checks
// apply, now with the child as the origin.
void TF_Romaneio_Detalhe_Pedido_Transbordo::B_RemoveNovoRomaneioClick() {
  move(Q_NovoRomaneio, RomaneioFilho(), RomaneioPai(),
       QStringLiteral("Atenção! É ncessário selecionar ao menos um pedido para Desfazer o Transbordo."));
}

}  // namespace varno::manifests
