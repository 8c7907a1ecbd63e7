// Box and pallet reservations of an item: the figures, the pallet walk, the candidates offered
// and the two selection dialogs driven offscreen; a box or pallet is reserved once.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "AreasFixture.h"
#include "orderitems/AreasItem.h"
#include "orderitems/ItensPedido.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "orderitems/U_ReservaCaixaPalete.h"
#include "platform/db/DbError.h"
#include "platform/ui/ModalResult.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::orderitems;
using itens_teste::FakeEditor;
using uitest::ScriptedModalRunner;
using uitest::ScriptedPrompts;

namespace {

// The refusal's text; empty when the reservation went through.
QString texto(const std::optional<RecusaReserva>& r) { return r ? r->mensagem : QString(); }

// Checks figurasReserva, which turns an item's ordered and reserved quantities into two label
// texts. Fractions are cut rather than rounded and one digit is padded with a zero: 7.9 ordered
// with 0.5 reserved leaves 7.4, and both texts read "07". When nothing is missing the text is a
// bare "0", and an excess is held there too, so 10 ordered with 15 reserved does not show a
// negative number.
TEST(FigurasReserva, TotalEFaltam) {
  struct Caso {
    double quantidade, reservado;
    const char *total, *faltam;
  } casos[] = {{10, 3, "10", "07"}, {10, 15, "10", "0"}, {10, 10, "10", "0"},
               {10, 9, "10", "01"}, {100, 0, "100", "100"}, {7.9, 0.5, "07", "07"}};
  for (const auto& c : casos) {
    const auto f = figurasReserva(c.quantidade, c.reservado);
    EXPECT_EQ(f.total, c.total) << c.quantidade << " " << c.reservado;
    EXPECT_EQ(f.faltam, c.faltam) << c.quantidade << " " << c.reservado;
  }
}

// Checks the plan in memory, without a database. The walk takes pallets in the order given and
// stops once the missing quantity is covered: for 10 units, pallet 1 gives all 6 and pallet 2 only
// 4, so pallets 3 and 4 get no entry.
TEST(PlanoReservaPallets, TomaOsPalletsAteOQueFalta) {
  const std::vector<PalletSelecionado> quatro{{1, 6}, {2, 6}, {3, 6}, {4, 6}};
  auto p = planoReservaPallets(10, 0, quatro);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].idPallet, 1);
  EXPECT_EQ(p[0].quantidadeReservada, 6);
  EXPECT_EQ(p[1].idPallet, 2);
  EXPECT_EQ(p[1].quantidadeReservada, 4);
  // Nothing missing gives an empty plan, both when the item is exactly reserved (10 of 10) and
  // when it is already over-reserved (12 of 10).
  EXPECT_TRUE(planoReservaPallets(10, 10, quatro).empty());
  EXPECT_TRUE(planoReservaPallets(10, 12, quatro).empty());
  // Earlier reservations count first: 10 less 3 leaves 7. Pallet 7 gives its 2 and pallet 8 gives
  // 5 of its 9.
  p = planoReservaPallets(10, 3, {{7, 2}, {8, 9}});
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].quantidadeReservada, 2);
  EXPECT_EQ(p[1].quantidadeReservada, 5);
}

// Item 92001: 10 units of Costela (seq 51). Pallets 1..4 of 6 boxes each (box ids p*100+k,
// numbers "CX<id>") in chamber 1 address 1 of warehouse 1 of company 861; pallet 5 sits in the
// separation chamber; a box of pallet 6 is too fresh for the incubation of 48 hours.
class ReservasTest : public itens_teste::TelaComAreas {
 protected:
  // Prepares the stock, then clears what earlier tests reserved, then opens the screen on item
  // 92001. The figures, dialogs and delete buttons act on the item current in Q_Item_Pedido, so
  // the locate has to succeed before a test uses them.
  void SetUp() override {
    std::string caixas;
    for (int p = 1; p <= 7; ++p)
      for (int k = 1; k <= 6; ++k) {
        // For pallet 2 and k = 3 this gives box 203, number CX203, produced on 2026-11-03. The day
        // is written as "0" followed by k, so more than nine boxes per pallet would yield an
        // invalid date.
        const int id = p * 100 + k;
        caixas += (caixas.empty() ? "" : ",") + std::string("(") + std::to_string(id) + ",'CX" + std::to_string(id) +
                  "',51," + std::to_string(p) + ", DATE '2026-11-0" + std::to_string(k) + "', DATE '2027-01-01')";
      }
    // Both items belong to order 9001 and product 51, so they compete for the same boxes; 92002
    // plays the other customer of the stock. Box 601 is dated one day before the database clock,
    // which is 24 hours against the 48 of incubation. Pallet 3 has situation 'I' while the others
    // have 'C', and the candidate counts rely on both being offered.
    semeiaUmaVez<ReservasTest>(
        "INSERT INTO varno_mat.almoxarifado (id_almoxarifado, descricao, codigo_empresa) VALUES (1, 'Central', 861);"
        "INSERT INTO varno_mat.camara (id_camara, descricao, nao_disponivel_venda) VALUES (1, 'Camara 1', 0), "
        "(2, 'Separacao', 0);"
        "UPDATE varno_ven.parametros SET id_camara_separacao = 2 WHERE codigo_empresa = 861;"
        "INSERT INTO varno_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, id_camara, id_almoxarifado) "
        "VALUES (1, 'A-01', 1, 1), (2, 'S-01', 2, 1);"
        "INSERT INTO varno_pcp.pallet (id_pallet, situacao, id_endereco_almoxarifado) VALUES (1,'C',1),(2,'C',1),"
        "(3,'I',1),(4,'C',1),(5,'C',2),(6,'C',1),(7,'C',1);"
        "UPDATE varno_ven.produto SET tempo_incubacao = 48, principal = 1 WHERE sequencial_produto = 51;"
        "INSERT INTO varno_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, id_pallet, "
        "data_producao, data_validade) VALUES " + caixas + ";"
        "UPDATE varno_pcp.lote_entrada SET data_producao = sysdate() - 1 WHERE id_lote_entrada = 601;"
        "INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, "
        "quantidade, valor_unitario, tipo_unidade_medida, modo_embarque, expedido) VALUES "
        "(92001, 9001, 51, 10, 10, 'U', 'L', 0), (92002, 9001, 51, 5, 10, 'U', 'L', 0);");
    // Reservations and occurrences are removed and pallet 7 goes back to 'C', because tests change
    // these. Without the reset, the exact counts would depend on which tests ran before.
    test::superExec("DELETE FROM varno_ven.item_reserva_caixa; DELETE FROM varno_ven.item_reserva_pallet;"
                    "DELETE FROM varno_ven.lote_separacao_ocorrencia; UPDATE varno_pcp.pallet SET situacao = 'C' "
                    "WHERE id_pallet = 7");
    abreTela();
    ASSERT_TRUE(editor->Q_Item_Pedido().locate("SEQUENCIAL_ITEM_PEDIDO", std::vector<db::Value>{db::Value(92001.0)}));
    reservas = tela->findChild<ReservasItem*>();
    ASSERT_NE(reservas, nullptr);
  }
  static double conta(const std::string& sql) { return db::scalar(sql).asFloat(); }
  // Lists the ids a selection dialog would offer for product 51, without showing the dialog. The
  // search text is set before abre so that the list is already filtered when it is read. The ids
  // are pallet ids or box ids according to the flag.
  std::vector<double> candidatas(bool pallet, const QString& busca = {}) {
    std::unique_ptr<TF_SelecaoReserva> d;
    if (pallet) d = std::make_unique<TF_DigitacaoPedidoDetalheReservaPallet>(*tela);
    else d = std::make_unique<TF_DigitacaoPedidoDetalheReservaCaixa>(*tela);
    d->componentRef<QLineEdit>("Word_Search").setText(busca);
    d->abre(51);
    std::vector<double> ids;
    for (int i = 0; i < d->Q_Selecao.recordCount(); ++i)
      ids.push_back(d->Q_Selecao.fieldByName(pallet ? "ID_PALLET" : "ID_LOTE_ENTRADA").valueAt(i).asFloat());
    return ids;
  }

  // Found among the children of tela, so it belongs to the screen and must not be deleted here or
  // used after the screen is gone.
  ReservasItem* reservas = nullptr;
};

// The three rows are inserted behind the screen's back, so the figures change only after
// AtualizaDadosReserva: 10 ordered less 3 boxes leaves "07". DESC_ENDERECO comes from the address
// of pallet 1, where the three boxes stand.
TEST_F(ReservasTest, FigurasComTresCaixasReservadas) {
  test::superExec("INSERT INTO varno_ven.item_reserva_caixa (sequencial_item_pedido, id_lote_entrada) VALUES "
                  "(92001, 101), (92001, 102), (92001, 103)");
  tela->AtualizaDadosReserva();
  EXPECT_EQ(tela->componentRef<QLabel>("lblFaltamValor").text(), "07");
  EXPECT_EQ(tela->componentRef<QLabel>("lblTotalDoITemValor").text(), "10");
  EXPECT_EQ(reservas->Q_ReservaCaixa.recordCount(), 3);
  EXPECT_EQ(reservas->Q_ReservaCaixa.fieldByName("DESC_ENDERECO").asString(), "A-01");
}

TEST_F(ReservasTest, CandidatosLivres) {
  // Pallet 5 is in the separation chamber; box 601 is too fresh; the rest of pallets 1-4, 6, 7.
  auto caixas = candidatas(false);
  // 24 boxes from pallets 1 to 4, 5 from pallet 6 without the fresh one, and 6 from pallet 7,
  // which makes 35. The six of pallet 5 are left out.
  EXPECT_EQ(caixas.size(), 4u * 6 + 5 + 6);
  EXPECT_EQ(std::count(caixas.begin(), caixas.end(), 601.0), 0);
  EXPECT_EQ(std::count(caixas.begin(), caixas.end(), 501.0), 0);
  // A box reserved by another item is not offered; its pallet is, with the other boxes' units.
  test::superExec("INSERT INTO varno_ven.item_reserva_caixa (sequencial_item_pedido, id_lote_entrada) VALUES (92002, 201);"
                  "INSERT INTO varno_ven.item_reserva_pallet (sequencial_item_pedido, id_pallet, quantidade_reservada) "
                  "VALUES (92002, 3, 6);"
                  "INSERT INTO varno_ven.lote_separacao_ocorrencia (id_pallet) VALUES (4);"
                  "UPDATE varno_pcp.pallet SET situacao = 'E' WHERE id_pallet = 7");
  // Each box checked here drops out for a different reason: 201 is reserved itself, 301 stands on
  // a reserved pallet, 401 on a pallet with a separation occurrence, and 701 on a pallet whose
  // situation became 'E'.
  caixas = candidatas(false);
  EXPECT_EQ(std::count(caixas.begin(), caixas.end(), 201.0), 0);
  EXPECT_EQ(std::count(caixas.begin(), caixas.end(), 301.0), 0);
  EXPECT_EQ(std::count(caixas.begin(), caixas.end(), 401.0), 0);
  EXPECT_EQ(std::count(caixas.begin(), caixas.end(), 701.0), 0);
  // What remains is pallet 1 whole, pallet 2 without box 201 and pallet 6 without box 601.
  EXPECT_EQ(caixas.size(), 6u + 5 + 5);
  TF_DigitacaoPedidoDetalheReservaPallet d(*tela);
  d.abre(51);
  ASSERT_TRUE(d.Q_Selecao.locate("ID_PALLET", std::vector<db::Value>{db::Value(2.0)}));
  // Pallet 2 has six boxes and one is reserved on its own, so the pallet is offered with 5 units.
  EXPECT_EQ(d.Q_Selecao.fieldByName("QUANTIDADE").asFloat(), 5);
  EXPECT_EQ(d.Q_Selecao.recordCount(), 3);  // pallets 1, 2 and 6
  // The search keeps the boxes whose number holds the text, bound as a value.
  EXPECT_EQ(candidatas(false, "CX10").size(), 6u);
  EXPECT_EQ(candidatas(false, "' OR 1=1 --").size(), 0u);
  // Free boxes such as CX106 and CX206 also contain a 6, yet one pallet comes back: the pallet
  // search looks at the pallet's own number and not at those of its boxes.
  EXPECT_EQ(candidatas(true, "6").size(), 1u);
}

// Runs the reservation functions directly, without dialogs, against rows already held by item
// 92002. An empty optional means the boxes were reserved; otherwise the text names what was taken,
// and the call leaves no partial reservation behind.
TEST_F(ReservasTest, UmaCaixaOuPalletSoSeReservaUmaVez) {
  const QString caixaTomada =
      "A Caixa CX101 já foi reservada por outro usuário. Nenhuma caixa foi reservada. Atualize a lista e verifique!";
  test::superExec("INSERT INTO varno_ven.item_reserva_caixa (sequencial_item_pedido, id_lote_entrada) VALUES (92002, 101)");
  EXPECT_EQ(texto(reservaCaixas(92001, {101})), caixaTomada);
  // All the boxes or none: box 102 before the taken 101 is not left reserved.
  EXPECT_EQ(texto(reservaCaixas(92001, {102, 101})), caixaTomada);
  EXPECT_EQ(conta("SELECT COUNT(1) FROM varno_ven.item_reserva_caixa WHERE sequencial_item_pedido = 92001"), 0);
  test::superExec("INSERT INTO varno_ven.item_reserva_pallet (sequencial_item_pedido, id_pallet, quantidade_reservada) "
                  "VALUES (92002, 2, 6)");
  // The walk over pallets 1 (5 free boxes beside the reserved 101) and 2 writes nothing when
  // pallet 2 was taken meanwhile.
  const auto r = reservaPallets(92001, 10, {{1, 5}, {2, 6}});
  // Pallet 1 still has the 5 units it was shown with, so it passes. The walk needs 5 more to reach
  // 10, which brings it to the taken pallet 2, and the part already accepted from pallet 1 must
  // not survive.
  EXPECT_EQ(
      texto(r.recusa),
      "O Pallet 2 já foi reservado por outro usuário. Nenhum pallet foi reservado. Atualize a lista e verifique!");
  EXPECT_TRUE(r.linhas.empty());
  EXPECT_EQ(conta("SELECT COUNT(1) FROM varno_ven.item_reserva_pallet WHERE sequencial_item_pedido = 92001"), 0);
  // A box of the reserved pallet 2 is refused naming the pallet.
  EXPECT_EQ(texto(reservaCaixas(92001, {202})),
            "O Pallet 2 da Caixa CX202 já foi reservado por outro usuário. Nenhuma caixa foi reservada. Atualize a "
            "lista e verifique!");
  // A cancelled reservation frees the box.
  test::superExec("UPDATE varno_ven.item_reserva_caixa SET data_cancelamento = DATE '2026-12-01'");
  // The cancelled row stays in the table with its cancellation date, so box 101 now has two rows,
  // and only the one without a date counts as a reservation.
  EXPECT_FALSE(reservaCaixas(92001, {101}).has_value());
  EXPECT_EQ(conta("SELECT COUNT(1) FROM varno_ven.item_reserva_caixa WHERE sequencial_item_pedido = 92001"), 1);
}

// Checks the wording and precedence of refusals from hand-made states, with no database. For a
// box, the order is: deleted, reserved itself, pallet reserved, no longer offered. The second case
// sets both reserved flags and still expects the message about the box.
TEST(RecusaReserva, NomeiaACaixaOuOPalletEOQueMudou) {
  const QString fimCaixa = ". Nenhuma caixa foi reservada. Atualize a lista e verifique!";
  const QString fimPallet = ". Nenhum pallet foi reservado. Atualize a lista e verifique!";
  // A box that no longer exists has no number to show, so its message has to fall back on the id,
  // 707, where the others say CX7.
  auto caixa = [](bool existe, bool reservada, bool palletReservado, bool oferecida) {
    EstadoCaixa e;
    e.existe = existe;
    e.numero = existe ? "CX7" : "";
    e.pallet = 3;
    e.reservada = reservada;
    e.palletReservado = palletReservado;
    e.oferecida = oferecida;
    return e;
  };
  struct {
    EstadoCaixa atual;
    const char* texto;  // null: reserved
  } caixas[] = {
      {caixa(true, false, false, true), nullptr},
      {caixa(true, true, true, false), "A Caixa CX7 já foi reservada por outro usuário"},
      {caixa(true, false, true, false), "O Pallet 3 da Caixa CX7 já foi reservado por outro usuário"},
      {caixa(true, false, false, false), "A Caixa CX7 não está mais disponível para reserva"},
      {caixa(false, false, false, false), "A Caixa 707 foi excluída por outro usuário"},
  };
  for (const auto& c : caixas) {
    const auto r = RecusaReservaCaixa(707, c.atual);
    if (!c.texto) {
      EXPECT_FALSE(r.has_value());
    } else {
      EXPECT_EQ(texto(r), QString::fromUtf8(c.texto) + fimCaixa);
      EXPECT_EQ(r->tipo, ui::MsgKind::Error);
    }
  }
  // An empty disponivel means the pallet is no longer offered at all, which has its own message;
  // it is not the same as a pallet with fewer units than before.
  auto pallet = [](bool reservado, std::optional<double> disponivel) {
    EstadoPallet e;
    e.reservado = reservado;
    e.disponivel = disponivel;
    return e;
  };
  struct {
    EstadoPallet atual;
    const char* texto;
  } pallets[] = {
      {pallet(false, 6), nullptr},
      {pallet(false, 7), nullptr},  // a box freed meanwhile takes nothing from what was shown
      {pallet(false, 5), "O Pallet 1 tinha 6 disponíveis e agora tem 5: outro usuário reservou caixas dele"},
      {pallet(true, std::nullopt), "O Pallet 1 já foi reservado por outro usuário"},
      {pallet(false, std::nullopt), "O Pallet 1 não está mais disponível para reserva"},
  };
  for (const auto& p : pallets) {
    // The pallet was shown with 6 units. A current figure of 6 or 7 still covers that and passes,
    // while 5 is refused with both numbers in the text.
    const auto r = RecusaReservaPallet({1, 6}, p.atual);
    if (!p.texto) {
      EXPECT_FALSE(r.has_value());
    } else {
      EXPECT_EQ(texto(r), QString::fromUtf8(p.texto) + fimPallet);
      EXPECT_EQ(r->tipo, ui::MsgKind::Error);
    }
  }
}

// Desk 1's pallet dialog offers pallet 1 with its 6 boxes; desk 2 reserves box 101 of it for
// another item; desk 1 reserves pallet 1: refused naming the pallet, nothing written, and the
// pallet never holds more reserved units than boxes. The mirror: desk 1's box dialog offers box
// 101, desk 2 reserves pallet 1, desk 1's box is refused naming the pallet.
TEST_F(ReservasTest, DuasMesasNaoReservamUmPalletEUmaCaixaDeleAlemDoEstoque) {
  auto outra = itens_teste::outraMesa();
  // Units of pallet 1 held by live reservations of either kind: quantities reserved on the pallet
  // plus its boxes reserved singly. The COALESCE is needed because SUM over no rows is NULL, which
  // would turn the whole sum into NULL. The result must not exceed the pallet's 6 boxes.
  auto reservadoNoPallet1 = [] {
    return conta("SELECT COALESCE((SELECT SUM(quantidade_reservada) FROM varno_ven.item_reserva_pallet "
                 "WHERE id_pallet = 1 AND data_cancelamento IS NULL), 0) + (SELECT COUNT(1) FROM "
                 "varno_ven.item_reserva_caixa rc JOIN varno_pcp.lote_entrada l ON l.id_lote_entrada = rc.id_lote_entrada "
                 "WHERE l.id_pallet = 1 AND rc.data_cancelamento IS NULL)");
  };
  {
    ScriptedPrompts prompts;
    ScriptedModalRunner runner;
    prompts.expect(QStringLiteral("Deseja incluir os Pallet's selecionados na reserva?"), ui::mrYes);
    prompts.expect(QString::fromUtf8("O Pallet 1 tinha 6 disponíveis e agora tem 5: outro usuário reservou caixas "
                                     "dele. Nenhum pallet foi reservado. Atualize a lista e verifique!"),
                   ui::mrOk, ui::MsgKind::Error);
    // Only registers the script; it runs when the button click below opens the dialog. This lets
    // desk 2 act after the list was loaded and before desk 1 saves.
    runner.once("F_DigitacaoPedidoDetalheReservaPallet", [&](ui::Form& f) {
      auto& d = static_cast<TF_SelecaoReserva&>(f);
      ASSERT_TRUE(d.Q_Selecao.locate("ID_PALLET", std::vector<db::Value>{db::Value(1.0)}));
      EXPECT_EQ(d.Q_Selecao.fieldByName("QUANTIDADE").asFloat(), 6);
      // From here the list on desk 1 is stale: it still shows 6 units for pallet 1 while 5 are
      // free. Saving must compare the shown figure with the current one.
      ASSERT_FALSE(reservaCaixas(92002, {101}, *outra).has_value());
      d.Q_Selecao.edit();
      d.Q_Selecao.fieldByName("SELECIONADO").setAsFloat(1);
      d.Q_Selecao.post();
      d.B_Grava->click();
      // The pallet dialog ends with mrOk even though the reservation is refused. The box dialog in
      // the second half behaves differently and stays open.
      EXPECT_EQ(d.modalResult(), ui::mrOk);
    });
    tela->componentRef<QPushButton>("btnReservaPallet").click();
    prompts.verify();
  }
  EXPECT_EQ(conta("SELECT COUNT(1) FROM varno_ven.item_reserva_pallet"), 0);
  // The one unit is box 101, held by item 92002. Item 92001 got nothing, so its label still shows
  // all 10 missing.
  EXPECT_EQ(reservadoNoPallet1(), 1);
  EXPECT_EQ(tela->componentRef<QLabel>("lblFaltamValor").text(), "10");

  // Frees box 101 again; otherwise pallet 1 would have 5 units and desk 2's request below, based
  // on 6, would be refused.
  test::superExec("DELETE FROM varno_ven.item_reserva_caixa");
  {
    ScriptedPrompts prompts;
    ScriptedModalRunner runner;
    prompts.expect(QStringLiteral("Deseja incluir as Caixas selecionados na reserva?"), ui::mrYes);
    prompts.expect(QString::fromUtf8("O Pallet 1 da Caixa CX101 já foi reservado por outro usuário. Nenhuma caixa foi "
                                     "reservada. Atualize a lista e verifique!"),
                   ui::mrOk, ui::MsgKind::Error);
    runner.once("F_DigitacaoPedidoDetalheReservaCaixa", [&](ui::Form& f) {
      auto& d = static_cast<TF_SelecaoReserva&>(f);
      ASSERT_TRUE(d.Q_Selecao.locate("ID_LOTE_ENTRADA", std::vector<db::Value>{db::Value(101.0)}));
      // Item 92002 needs only 5, so one row of 5 units is written although the pallet has 6 boxes.
      // The sixth unit does not make box 101 available: a reserved pallet blocks its boxes one by
      // one.
      const auto outroPallet = reservaPallets(92002, 5, {{1, 6}}, *outra);
      ASSERT_FALSE(outroPallet.recusa.has_value());
      ASSERT_EQ(outroPallet.linhas.size(), 1u);
      d.Q_Selecao.edit();
      d.Q_Selecao.fieldByName("SELECIONADO").setAsFloat(1);
      d.Q_Selecao.post();
      d.B_Grava->click();
      // Refused: the dialog stays, showing what is free now (no box of pallet 1).
      EXPECT_EQ(d.modalResult(), ui::mrNone);
      EXPECT_FALSE(d.Q_Selecao.locate("ID_LOTE_ENTRADA", std::vector<db::Value>{db::Value(101.0)}));
      // The refused save left the dialog without a result, so the script cancels it to end the
      // modal run.
      d.setModalResult(ui::mrCancel);
    });
    tela->componentRef<QPushButton>("btnReservaCaixa").click();
    prompts.verify();
  }
  EXPECT_EQ(conta("SELECT COUNT(1) FROM varno_ven.item_reserva_caixa"), 0);
  EXPECT_EQ(reservadoNoPallet1(), 5);
}

// Desk 2 is in the middle of reserving box 101 for another order (its pallet locked, the row
// written, not committed) when desk 1 reserves pallet 1: desk 1 waits for desk 2 and is then
// refused; the pallet's 6 boxes are never reserved 7 times.
TEST_F(ReservasTest, UmPalletEUmaCaixaDeleReservadosAoMesmoTempoSeEnfileiram) {
  // Builds the overlap by hand: the second connection keeps pallet 1 locked with an uncommitted
  // box reservation. If reservaPallets did not wait for that lock, it could count 6 free units and
  // accept the pallet.
  auto outra = itens_teste::outraMesa();
  outra->startTransaction();
  db::scalar(*outra, "SELECT id_pallet FROM varno_pcp.pallet WHERE id_pallet = 1 FOR UPDATE");
  db::exec(*outra, "INSERT INTO varno_ven.item_reserva_caixa (sequencial_item_pedido, id_lote_entrada, data_reserva, "
                   "usuario_reserva) VALUES (92002, 101, SYSDATE, USER)");
  // The commit has to come from another thread, because this one is blocked inside reservaPallets.
  // The helper first waits until a blocked session is seen, then commits, and reports whether it
  // saw one. The second connection is left to the helper until get returns.
  auto confirma = std::async(std::launch::async, [&] {
    const bool esperou = test::esperaBloqueio();
    outra->commit();
    return esperou;
  });
  const auto r = reservaPallets(92001, 10, {{1, 6}});
  EXPECT_TRUE(confirma.get()) << "desk 1 waited for desk 2";
  EXPECT_EQ(texto(r.recusa),
            "O Pallet 1 tinha 6 disponíveis e agora tem 5: outro usuário reservou caixas dele. Nenhum pallet foi "
            "reservado. Atualize a lista e verifique!");
  EXPECT_EQ(conta("SELECT COUNT(1) FROM varno_ven.item_reserva_pallet"), 0);
}

// Two walks for the same item must take turns on the order's row, since each computes what is
// missing from what is already reserved. Without the wait, this desk would see 10 missing and take
// 6 and 4, bringing the item to 16 with the other desk's 6.
TEST_F(ReservasTest, DuasMesasReservandoPalletsDoMesmoItemNaoPassamDoQueFalta) {
  // The other desk walks its pallets under the order's lock, as the dialog does, and takes 6 of
  // the item's 10 with pallet 3; this desk chose pallets 1 and 2 (6 each) meanwhile.
  auto outraSessao = itens_teste::outraMesa();
  db::Connection& outra = *outraSessao;
  outra.execute("BEGIN");
  outra.execute("SELECT 1 FROM varno_ven.pedido WHERE sequencial_pedido = 9001 FOR UPDATE");
  outra.execute("INSERT INTO varno_ven.item_reserva_pallet (sequencial_item_pedido, id_pallet, quantidade_reservada) "
                "VALUES (92001, 3, 6)");
  // Holds the order's lock for 300 ms so that the call below starts while the other walk is still
  // uncommitted. It must run on its own thread, as the main one blocks.
  auto grava = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    outra.execute("COMMIT");
  });
  const auto linhas = reservaPallets(92001, 10, {{1, 6}, {2, 6}}).linhas;
  // Joins the helper before the checks, so that the other desk's row is committed when the totals
  // are read.
  grava.get();
  // Waited for the other walk, then reserved only the 4 still missing.
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].idPallet, 1);
  EXPECT_EQ(linhas[0].quantidadeReservada, 4);
  // 6 from pallet 3 by the other desk plus 4 from pallet 1 by this one.
  EXPECT_EQ(totalReserva(92001), 10);
  // With the item fully reserved another walk writes nothing.
  EXPECT_TRUE(reservaPallets(92001, 10, {{2, 6}}).linhas.empty());
  EXPECT_EQ(conta("SELECT COUNT(1) FROM varno_ven.item_reserva_pallet WHERE sequencial_item_pedido = 92001"), 2);
}

// Here the other desk inserts its row without locking pallet 1 first, so the clash surfaces as a
// DbError rather than as a refusal text. The exception must also undo box 102, which comes first
// in the list.
TEST_F(ReservasTest, DuasMesasReservandoAMesmaCaixaUmaSoFica) {
  // The other desk reserves box 101 for the second item and has not committed yet; this desk
  // reserves boxes 102 and 101 for the first item meanwhile: it waits, then takes neither.
  auto outraSessao = itens_teste::outraMesa();
  db::Connection& outra = *outraSessao;
  outra.execute("BEGIN");
  outra.execute("INSERT INTO varno_ven.item_reserva_caixa (sequencial_item_pedido, id_lote_entrada) VALUES (92002, 101)");
  auto grava = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    outra.execute("COMMIT");
  });
  EXPECT_THROW(reservaCaixas(92001, {102, 101}), db::DbError);
  grava.get();
  EXPECT_EQ(conta("SELECT COUNT(1) FROM varno_ven.item_reserva_caixa WHERE sequencial_item_pedido = 92001"), 0);
  // The query expects a single row for box 101 and reads its owner: the desk that wrote first
  // keeps the box.
  EXPECT_EQ(conta("SELECT sequencial_item_pedido FROM varno_ven.item_reserva_caixa WHERE id_lote_entrada = 101"),
            92002);
}

// Drives the pallet dialog from the screen's button through three stages: a reservation that fills
// the item, another attempt when nothing is missing, and a deletion. Each stage starts from the
// rows the previous one left, so their order matters.
TEST_F(ReservasTest, DialogoDePalletsReservaOQueFalta) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  prompts.expect(QStringLiteral("Deseja incluir os Pallet's selecionados na reserva?"), ui::mrYes);
  runner.once("F_DigitacaoPedidoDetalheReservaPallet", [](ui::Form& f) {
    auto& d = static_cast<TF_SelecaoReserva&>(f);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Detalhe - Seleção de Pallet"));
    ASSERT_TRUE(&d.componentRef<QLineEdit>("Word_Search"));
    d.componentRef<QLineEdit>("Word_Search").setText("");
    d.componentRef<QPushButton>("B_Pesquisa").click();
    // Pallets 1..4 only: 6 and 7 unmarked after select all, then unmark.
    d.componentRef<QPushButton>("b_SelecionarTodos").click();
    for (double p : {6.0, 7.0}) {
      ASSERT_TRUE(d.Q_Selecao.locate("ID_PALLET", std::vector<db::Value>{db::Value(p)}));
      d.Q_Selecao.edit();
      d.Q_Selecao.fieldByName("SELECIONADO").setAsFloat(0);
      d.Q_Selecao.post();
    }
    d.B_Grava->click();
    EXPECT_EQ(d.modalResult(), ui::mrOk);
  });
  tela->componentRef<QPushButton>("btnReservaPallet").click();
  prompts.verify();
  db::Query q;
  // Ordering by the row id shows the order of writing: pallet 1 with 6, then pallet 2 with the
  // remaining 4. Pallets 3 and 4 were marked but get no row.
  q.sql().setText("SELECT ID_PALLET, QUANTIDADE_RESERVADA FROM VARNO_VEN.ITEM_RESERVA_PALLET "
                  "WHERE SEQUENCIAL_ITEM_PEDIDO = 92001 ORDER BY ID_ITEM_RESERVA_PALLET");
  q.open();
  ASSERT_EQ(q.recordCount(), 2);
  EXPECT_EQ(q.fieldByName("ID_PALLET").asFloat(), 1);
  EXPECT_EQ(q.fieldByName("QUANTIDADE_RESERVADA").asFloat(), 6);
  q.next();
  EXPECT_EQ(q.fieldByName("ID_PALLET").asFloat(), 2);
  EXPECT_EQ(q.fieldByName("QUANTIDADE_RESERVADA").asFloat(), 4);
  EXPECT_EQ(tela->componentRef<QLabel>("lblFaltamValor").text(), "0");
  EXPECT_EQ(reservas->Q_ReservaPallet.recordCount(), 2);

  // Fully reserved: choosing more pallets writes nothing.
  prompts.expect(QStringLiteral("Deseja incluir os Pallet's selecionados na reserva?"), ui::mrYes);
  // Pallets 1 and 2 are taken by now, so select all marks other pallets. The question is still
  // asked, but the plan for zero missing units is empty, and no error appears.
  runner.once("F_DigitacaoPedidoDetalheReservaPallet", [](ui::Form& f) {
    auto& d = static_cast<TF_SelecaoReserva&>(f);
    d.componentRef<QPushButton>("b_SelecionarTodos").click();
    d.B_Grava->click();
  });
  tela->componentRef<QPushButton>("btnReservaPallet").click();
  EXPECT_EQ(conta("SELECT COUNT(1) FROM varno_ven.item_reserva_pallet"), 2);

  // Deleting a reservation asks first.
  prompts.expect(QStringLiteral("Deseja excluir o Pallet da reserva?"), ui::mrNo);
  tela->componentRef<QPushButton>("btnExcluiReservaPallet").click();
  EXPECT_EQ(conta("SELECT COUNT(1) FROM varno_ven.item_reserva_pallet"), 2);
  prompts.expect(QStringLiteral("Deseja excluir o Pallet da reserva?"), ui::mrYes);
  tela->componentRef<QPushButton>("btnExcluiReservaPallet").click();
  // The count has no filter on cancellation, so falling from 2 to 1 shows that the row is deleted
  // and not just marked as cancelled. Pallet 2's 4 units remain, which leaves 6 of 10 missing.
  EXPECT_EQ(conta("SELECT COUNT(1) FROM varno_ven.item_reserva_pallet"), 1);
  EXPECT_EQ(tela->componentRef<QLabel>("lblFaltamValor").text(), "06");  // the current row: pallet 1
  prompts.verify();
}

// Unlike pallets, boxes are not cut to the missing quantity: 15 are marked for an item of 10 and
// all 15 are reserved. The missing figure then stops at "0".
TEST_F(ReservasTest, DialogoDeCaixasReservaTodasAsMarcadas) {
  ScriptedPrompts prompts;
  ScriptedModalRunner runner;
  // No: nothing is reserved and the dialog stays.
  prompts.expect(QStringLiteral("Deseja incluir as Caixas selecionados na reserva?"), ui::mrNo);
  prompts.expect(QStringLiteral("Deseja incluir as Caixas selecionados na reserva?"), ui::mrYes);
  runner.once("F_DigitacaoPedidoDetalheReservaCaixa", [](ui::Form& f) {
    auto& d = static_cast<TF_SelecaoReserva&>(f);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Detalhe - Seleção de Caixas"));
    // Marking all and unmarking all leaves a clean list, so only the boxes marked in the loop are
    // saved. If the second button left marks behind, the final count would exceed 15.
    d.componentRef<QPushButton>("b_SelecionarTodos").click();
    d.componentRef<QPushButton>("b_DesmarcarTodos").click();
    int marcadas = 0;
    for (d.Q_Selecao.first(); !d.Q_Selecao.eof() && marcadas < 15; d.Q_Selecao.next(), ++marcadas) {
      d.Q_Selecao.edit();
      d.Q_Selecao.fieldByName("SELECIONADO").setAsFloat(1);
      d.Q_Selecao.post();
    }
    // The first save is answered with No and the second with Yes, in the order the prompts were
    // queued. Nothing is marked again in between, so the marks must survive the refusal for 15
    // boxes to be written.
    d.B_Grava->click();
    EXPECT_EQ(d.modalResult(), ui::mrNone);
    d.B_Grava->click();
    EXPECT_EQ(d.modalResult(), ui::mrOk);
  });
  tela->componentRef<QPushButton>("btnReservaCaixa").click();
  prompts.verify();
  // Also checks that the reservation records who made it and when; a row lacking either would be
  // missing from the count.
  EXPECT_EQ(conta("SELECT COUNT(1) FROM varno_ven.item_reserva_caixa WHERE sequencial_item_pedido = 92001 "
                  "AND usuario_reserva = 'VENDEDOR' AND data_reserva IS NOT NULL"), 15);
  EXPECT_EQ(tela->componentRef<QLabel>("lblFaltamValor").text(), "0");
  EXPECT_EQ(tela->componentRef<QLabel>("lblTotalDoITemValor").text(), "10");
  prompts.expect(QStringLiteral("Deseja excluir a Caixa da reserva?"), ui::mrYes);
  tela->componentRef<QPushButton>("btnExcluiReservaCaixa").click();
  // One click removes one box, the current one, and its row disappears from the table.
  EXPECT_EQ(conta("SELECT COUNT(1) FROM varno_ven.item_reserva_caixa"), 14);
  prompts.verify();
}

}  // namespace
