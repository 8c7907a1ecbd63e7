// The manifest's checks before saving as rules over a row: tables of rows and their refusals
// with the control to focus, without the editor.
#include <gtest/gtest.h>

#include "manifests/U_RomaneioValidacao.h"
#include "platform/db/MemTable.h"

using namespace varno;
using namespace varno::manifests;

namespace {

// A manifest row held in insert state, as the list posts it.
struct Linha {
  db::MemTable t;
  // The columns must all exist before open, and append then starts the one row the tests fill in.
  // Columns a test leaves alone keep the state append gave them.
  Linha() {
    // Codes, ids and flags are Float columns here, so the tests write them with setAsFloat, the
    // yes/no transshipment flag included.
    for (const char* c : {"CODIGO_MODALIDADE_FRETE", "POSSUI_ROMANEIO_TRANSBORDO", "ID_SETOR_ENTREGA",
                          "ID_ARMAZEM_EXPORTACAO", "SEQUENCIAL_TRANSPORTADORA", "ID_TIPO_OPERACAO_TRANSP"})
      t.addField(c, db::FieldType::Float);
    for (const char* c : {"LOCAL_EXPEDICAO", "PLACA_VEICULO", "UF_PLACA"}) t.addField(c, db::FieldType::String, 20);
    t.addField("DATA", db::FieldType::DateTime);
    t.open();
    t.append();
  }
};

TEST(ValidacaoRomaneio, WarehouseTransshipmentAndPlateFollowTheFreightModality) {
  struct Caso {
    const char* nome;
    // Applied to a fresh row just before the check, so each case states only the columns that
    // matter to it.
    std::function<void(db::Dataset&)> prepara;
    CampoRomaneio campo;  // Nenhum: accepted
  } casos[] = {
      {"warehouse without a warehouse", [](db::Dataset& r) { r.fieldByName("LOCAL_EXPEDICAO").setAsString("A"); },
       CampoRomaneio::Armazem},
      {"transshipment without a sector",
       [](db::Dataset& r) { r.fieldByName("POSSUI_ROMANEIO_TRANSBORDO").setAsFloat(1); }, CampoRomaneio::SetorEntrega},
      {"plate without a state", [](db::Dataset& r) { r.fieldByName("PLACA_VEICULO").setAsString("ABC1234"); },
       CampoRomaneio::UF},
      {"blank plate", [](db::Dataset& r) { r.fieldByName("PLACA_VEICULO").setAsString("   "); }, CampoRomaneio::Nenhum},
      {"modality 9 skips them",
       [](db::Dataset& r) {
         // The warehouse and the plate set below are each refused in the earlier cases. Being
         // accepted here shows that modality 9 lifts both rules.
         r.fieldByName("CODIGO_MODALIDADE_FRETE").setAsFloat(9);
         r.fieldByName("LOCAL_EXPEDICAO").setAsString("A");
         r.fieldByName("PLACA_VEICULO").setAsString("ABC1234");
       },
       CampoRomaneio::Nenhum},
      {"modality 2 skips them",
       [](db::Dataset& r) {
         // The same flag without a sector is refused in the second case; modality 2 alone makes
         // the difference.
         r.fieldByName("CODIGO_MODALIDADE_FRETE").setAsFloat(2);
         r.fieldByName("POSSUI_ROMANEIO_TRANSBORDO").setAsFloat(1);
       },
       CampoRomaneio::Nenhum},
  };
  for (const Caso& c : casos) {
    // A new row per case keeps the values of one case from deciding the next.
    Linha l;
    c.prepara(l.t);
    const auto v = ValidaExpedicaoTransbordoPlaca(l.t);
    if (c.campo == CampoRomaneio::Nenhum) {
      EXPECT_FALSE(v.has_value()) << c.nome;
    } else {
      // ASSERT leaves the test when there is no refusal, because the lines below dereference the
      // optional.
      ASSERT_TRUE(v.has_value()) << c.nome;
      EXPECT_EQ(v->foco, c.campo) << c.nome;
      EXPECT_EQ(v->tipo, ui::MsgKind::Error) << c.nome;
    }
  }
}

TEST(ValidacaoRomaneio, OperationTypeIsClearedOrRequired) {
  {
    Linha l;
    l.t.fieldByName("ID_TIPO_OPERACAO_TRANSP").setAsFloat(3);
    ContextoValidacaoRomaneio c;
    // The context is left at its defaults, and the check edits the row as well as judging it: the
    // 3 set above is gone afterwards and nothing is refused.
    EXPECT_FALSE(ValidaTipoOperacao(l.t, c).has_value());
    EXPECT_TRUE(l.t.fieldByName("ID_TIPO_OPERACAO_TRANSP").isNull());
  }
  // With multiCte on, 0 and -1 both count as not informed, so a value that is present but not a
  // usable id is still refused.
  for (double valor : {0.0, -1.0}) {
    Linha l;
    l.t.fieldByName("ID_TIPO_OPERACAO_TRANSP").setAsFloat(valor);
    ContextoValidacaoRomaneio c;
    c.multiCte = true;
    const auto v = ValidaTipoOperacao(l.t, c);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->foco, CampoRomaneio::TipoOperacao);
    EXPECT_EQ(v->mensagem, "Operação não permitida! É obrigatório informar o Tipo Operação. Por favor verifique.");
  }
}

TEST(ValidacaoRomaneio, CarrierTextAndDateAreRequired) {
  Linha l;
  ContextoValidacaoRomaneio c;
  // The text in the control decides here: two blanks are refused even though the row already holds
  // carrier 5.
  c.textoTransportadora = QStringLiteral("  ");
  l.t.fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(5);
  auto v = ValidaTransportadoraEData(l.t, c);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->foco, CampoRomaneio::Transportadora);
  c.textoTransportadora = QStringLiteral("5");
  // The date was missing in the first call too, yet the carrier was reported. The carrier is
  // therefore checked first, and the date comes up only once the carrier passes.
  v = ValidaTransportadoraEData(l.t, c);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->foco, CampoRomaneio::Data);
  EXPECT_EQ(v->mensagem, "Atenção! Data não informada, verifique!");
  // Under modality 9 a null carrier column is accepted once the date is filled. The context still
  // carries the text "5" from above.
  l.t.fieldByName("CODIGO_MODALIDADE_FRETE").setAsFloat(9);
  l.t.fieldByName("SEQUENCIAL_TRANSPORTADORA").clear();
  l.t.fieldByName("DATA").setValue(db::Value(db::DateTime::now()));
  EXPECT_FALSE(ValidaTransportadoraEData(l.t, c).has_value());
}

}  // namespace

#include "manifests/U_RomaneioCampos.h"

namespace {

TEST(CamposRomaneio, MasterDescriptionAndPlate) {
  struct Caso {
    const char *placa, *motorista, *descricao;
  } casos[] = {{"ABC 1234", "JOAO", "ABC 1234 - JOAO"}, {"", "JOAO", "JOAO"}, {"ABC 1234", "", "ABC 1234"}, {"", "", ""}};
  // The " - " separator appears only when both parts are present, so a lone plate or driver stands
  // by itself and two empty parts give an empty text.
  for (const Caso& c : casos) EXPECT_EQ(DescricaoRomaneioMestre(c.placa, c.motorista), c.descricao);
  // The hyphen becomes a space, but a plate written without one is returned unchanged: no space is
  // inserted after the letters.
  EXPECT_EQ(PlacaDoVeiculo("ABC-1234"), "ABC 1234");
  EXPECT_EQ(PlacaDoVeiculo("ABC1234"), "ABC1234");
}

TEST(CamposRomaneio, AnInactiveCarrierIsRefusedOnItsField) {
  DadosTransportadora t;
  EXPECT_FALSE(RecusaTransportadora(t).has_value());
  // The same default record was accepted a moment ago, so this flag alone causes the refusal.
  t.ativa = false;
  const auto v = RecusaTransportadora(t);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->foco, CampoRomaneio::Transportadora);
  EXPECT_EQ(v->tipo, ui::MsgKind::Error);
}

}  // namespace
