#pragma once
// The item screen of order 9001 with its areas installed, over the seller's session: what the
// suites that drive one area of the screen share. Each suite seeds its rows (semeiaUmaVez),
// calls abreTela() and then finds its own area on the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Fixture.h"
#include "orderitems/AreasItem.h"
#include "orderitems/ItensPedido.h"
#include "orderitems/U_DigitacaoPedidoDetalheProduto.h"
#include "platform/db/Connection.h"

namespace itens_teste {

class TelaComAreas : public ::testing::Test {
 protected:
  // The shared rows, then the suite's own once per database; Suite tells the suites apart.
  template <class Suite>
  static void semeiaUmaVez(const std::string& linhas) {
    semeia();
    static bool feito = false;
    if (feito) return;
    feito = true;
    varno::test::superExec(linhas);
  }
  void abreTela() {
    conexao = conecta();
    editor = std::make_unique<FakeEditor>(9001);
    itens = std::make_unique<varno::orderitems::ItensPedido>(*editor);
    itens->reabreItens();
    tela = std::make_unique<varno::orderitems::TF_DigitacaoPedidoDetalheProduto>(*itens);
    varno::orderitems::instalaAreasItem(*tela);
  }
  // The screen goes before the items and the editor it was built over.
  void TearDown() override {
    tela.reset();
    itens.reset();
    editor.reset();
    conexao.reset();
  }
  std::unique_ptr<varno::db::Connection> conexao;
  std::unique_ptr<FakeEditor> editor;
  std::unique_ptr<varno::orderitems::ItensPedido> itens;
  std::unique_ptr<varno::orderitems::TF_DigitacaoPedidoDetalheProduto> tela;
};

}  // namespace itens_teste
