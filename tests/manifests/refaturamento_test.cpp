// Re-invoicing orders of a return bulletin: one manifest per bulletin while its orders are
// open, plates in the manifest's format, and the undoing of an order.
#include "Fixture.h"
#include "manifests/U_Romaneio.h"
#include "platform/db/MemTable.h"

using namespace varno;
using namespace varno::manifests;
using namespace varno::manifests::test_support;

namespace {

// Fixture that keeps one order, one vehicle and one bulletin in memory tables while matching rows
// stand on the server. The tests hand holder to the functions, with the bulletin and order keys as
// separate arguments, and read the outcome back by SQL. Company 971 and bulletin 9801 must stay
// the same on both sides.
class Refaturamento : public RomaneioDb {
 protected:
  void SetUp() override {
    RomaneioDb::SetUp();
    // Dependent rows are deleted before the rows they refer to, so the fixed keys can be inserted
    // again on the next run. Orders 98001 to 98003 start open ('P', fechado 0) and without a
    // manifest; of the three, 98001 alone has an item. The script deletes no manifests, so the
    // tests read a manifest's number back instead of assuming one.
    test::superExec(R"SQL(
      INSERT INTO varno_fis.empresa (codigo_empresa, razao_social) VALUES (971, 'Frigorifico Teste')
        ON CONFLICT DO NOTHING;
      DELETE FROM varno_ven.boletim_pedido_refaturado WHERE id_boletim_ocorrencia_dev IN (9801, 9802);
      DELETE FROM varno_ven.boletim_ocorrencia_dev WHERE id_boletim_ocorrencia_dev IN (9801, 9802);
      DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido BETWEEN 98000 AND 98099;
      DELETE FROM varno_mat.nota_saida WHERE sequencial_pedido BETWEEN 98000 AND 98099;
      DELETE FROM varno_ven.pedido WHERE sequencial_pedido BETWEEN 98000 AND 98099;
      INSERT INTO varno_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, codigo_empresa, refaturamento,
                                                    pendente_refaturamento) VALUES (9801, 971, 1, 1), (9802, 971, 1, 1);
      INSERT INTO varno_ven.pedido (sequencial_pedido, codigo_empresa, data_emissao, situacao, fechado,
                                    sequencial_regiao_venda)
        VALUES (98001, 971, CURRENT_DATE + time '07:30', 'P', 0, NULL), (98002, 971, CURRENT_DATE, 'P', 0, NULL),
               (98003, 971, CURRENT_DATE, 'P', 0, NULL);
      INSERT INTO varno_ven.produto (codigo_produto, descricao) VALUES ('P1', 'Produto 1') ON CONFLICT DO NOTHING;
      INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                         quantidade_original, tipo_unidade_medida, modo_embarque, expedido,
                                         quantidade_peso)
        SELECT 98001, 98001, sequencial_produto, 10, 10, 'P', 'B', 1, 10 FROM varno_ven.produto
         WHERE codigo_produto = 'P1';
    )SQL");
    pedido.addField("CODIGO_EMPRESA", db::FieldType::Float);
    pedido.addField("DATA_EMISSAO", db::FieldType::DateTime);
    pedido.addField("SEQUENCIAL_REGIAO_VENDA", db::FieldType::Float);
    pedido.open();
    pedido.append();
    pedido.fieldByName("CODIGO_EMPRESA").setAsFloat(971);
    // The day comes from the server, as in the seeded order, so a client clock on another date
    // cannot split the two. The 07:30 returns later as the manifest's departure time.
    pedido.fieldByName("DATA_EMISSAO").setValue(db::scalar("SELECT CURRENT_DATE + time '07:30' FROM dual"));
    pedido.post();
    for (const char* c : {"uf_placa", "placa_veiculo", "placa_carreta", "placa_carreta2", "numero_lacre"})
      veiculo.addField(c, db::FieldType::String, 20);
    veiculo.addField("codigo_veiculo", db::FieldType::Float);
    veiculo.addField("sequencial_transportadora", db::FieldType::Float);
    veiculo.open();
    veiculo.append();
    veiculo.fieldByName("uf_placa").setAsString("GO");
    // Three plate shapes go in: seven characters, one that already has its blank, and nine
    // characters. On the manifest they must read ABC 1234, ABC 1234 and AB12345X9.
    veiculo.fieldByName("placa_veiculo").setAsString("ABC1234");
    veiculo.fieldByName("placa_carreta").setAsString("ABC 1234");
    veiculo.fieldByName("placa_carreta2").setAsString("AB12345X9");
    veiculo.post();
    boletim.addField("ID_BOLETIM_OCORRENCIA_DEV", db::FieldType::Float);
    boletim.addField("PENDENTE_REFATURAMENTO", db::FieldType::Float);
    boletim.addField("DESC_RAFATURAMENTO", db::FieldType::String, 10);
    boletim.open();
    boletim.append();
    boletim.fieldByName("ID_BOLETIM_OCORRENCIA_DEV").setAsFloat(9801);
    boletim.fieldByName("PENDENTE_REFATURAMENTO").setAsFloat(1);
    boletim.post();
    holder.pedido = &pedido;
    holder.veiculo = &veiculo;
    holder.boletim = &boletim;
  }
  // holder stores the addresses of these tables. Being declared after them it is destroyed first,
  // so its pointers do not outlive the tables.
  db::MemTable pedido, veiculo, boletim;
  HolderRefaturamento holder;
};

// Seven characters are split three and four. The padded text has nine characters before trimming
// and seven after, so the length has to be judged on the trimmed text. Other lengths pass
// unchanged, the empty text included.
TEST(PlacaRefaturamento, SevenCharactersGetTheBlank) {
  EXPECT_EQ(FormataPlacaRefaturamento("ABC1234"), "ABC 1234");
  EXPECT_EQ(FormataPlacaRefaturamento(" ABC1234 "), "ABC 1234");
  EXPECT_EQ(FormataPlacaRefaturamento("ABC 1234"), "ABC 1234");
  EXPECT_EQ(FormataPlacaRefaturamento("AB12345X9"), "AB12345X9");
  EXPECT_EQ(FormataPlacaRefaturamento(""), "");
}

TEST_F(Refaturamento, OneManifestForTheBulletinWhileItsOrdersAreOpen) {
  // Zero is the answer for a bulletin without an open manifest, which is why the check after
  // generating asks for a number above zero.
  EXPECT_EQ(BuscarRomaneioRefaturamento(9801), 0);
  GerarRomaneioRefaturamento(holder, 9801, 98001);
  const double romaneio = BuscarRomaneioRefaturamento(9801);
  ASSERT_GT(romaneio, 0);
  // std::to_string on a double would append six decimals, and the text would then match neither
  // the SQL condition nor the joined values below.
  const std::string r = std::to_string(static_cast<long long>(romaneio));
  EXPECT_EQ(txt("SELECT liberado || '/' || expedido || '/' || placa_veiculo || '/' || placa_carreta || '/' || "
                "placa_carreta2 || '/' || uf_placa || '/' || usuario_visto || '/' || codigo_empresa || '/' || "
                "to_char(data_saida, 'HH24:MI') || '/' || NVL(situacao, '?') FROM varno_ven.romaneio "
                "WHERE sequencial_romaneio = " + r),
            "1/1/ABC 1234/ABC 1234/AB12345X9/GO/ADMIN/971/07:30/A");
  EXPECT_EQ(txt("SELECT fechado || '/' || ordem_carregamento || '/' || sequencial_romaneio FROM varno_ven.pedido "
                "WHERE sequencial_pedido = 98001"),
            "1/0/" + r);
  // Order 98001 is still 'P', so the bulletin has an open manifest and 98002 joins it. The memory
  // order in holder is unchanged; the key argument says which order is linked.
  GerarRomaneioRefaturamento(holder, 9801, 98002);
  EXPECT_EQ(num("SELECT sequencial_romaneio FROM varno_ven.pedido WHERE sequencial_pedido = 98002"), romaneio);
  EXPECT_EQ(num("SELECT COUNT(DISTINCT sequencial_romaneio) FROM varno_ven.boletim_pedido_refaturado "
                "WHERE id_boletim_ocorrencia_dev = 9801"),
            1);
  // Linking the same order again adds no second link row.
  GerarRomaneioRefaturamento(holder, 9801, 98002);
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.boletim_pedido_refaturado WHERE id_boletim_ocorrencia_dev = 9801"), 2);

  // Once both orders are invoiced, the next order gets a new manifest.
  test::superExec("UPDATE varno_ven.pedido SET situacao = 'F' WHERE sequencial_pedido IN (98001, 98002)");
  // With 98001 and 98002 at 'F' no open order is left under the bulletin, so its earlier manifest
  // is not reused for 98003.
  GerarRomaneioRefaturamento(holder, 9801, 98003);
  EXPECT_NE(num("SELECT sequencial_romaneio FROM varno_ven.pedido WHERE sequencial_pedido = 98003"), romaneio);
}

TEST_F(Refaturamento, UndoingDeletesTheOrderAndResetsTheBulletinUnlessKeptPending) {
  GerarRomaneioRefaturamento(holder, 9801, 98001);
  holder.manterPendente = true;
  DesfazerRefaturamento(holder, 98001);
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.pedido WHERE sequencial_pedido = 98001"), 0);
  // 98001 is the seeded order with an item row, so zero here shows that the undo takes the items
  // along with the order.
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.item_pedido WHERE sequencial_pedido = 98001"), 0);
  EXPECT_EQ(num("SELECT COUNT(*) FROM varno_ven.boletim_pedido_refaturado WHERE sequencial_pedido = 98001"), 0);
  EXPECT_EQ(num("SELECT pendente_refaturamento FROM varno_ven.boletim_ocorrencia_dev "
                "WHERE id_boletim_ocorrencia_dev = 9801"),
            1);

  GerarRomaneioRefaturamento(holder, 9801, 98002);
  holder.manterPendente = false;
  // Edit state lets the undo write to the bulletin's fields in memory. The server row is updated
  // as well, so both sides are checked, and the later cancel drops just the memory edit.
  boletim.edit();
  DesfazerRefaturamento(holder, 98002);
  EXPECT_EQ(num("SELECT pendente_refaturamento FROM varno_ven.boletim_ocorrencia_dev "
                "WHERE id_boletim_ocorrencia_dev = 9801"),
            0);
  // The bulletin being edited gets the new state.
  EXPECT_EQ(boletim.fieldByName("PENDENTE_REFATURAMENTO").asFloat(), 0);
  EXPECT_EQ(boletim.fieldByName("DESC_RAFATURAMENTO").asString(), "SIM");
  boletim.cancel();
}

TEST_F(Refaturamento, FailuresCarryTheirTextAndTheDatabaseMessage) {
  // An order key that is not a number the server takes: the link step fails after the
  // manifest was inserted, which stays without orders.
  test::superExec("ALTER TABLE varno_ven.boletim_pedido_refaturado ADD CONSTRAINT teste_pedido_positivo "
                  "CHECK (sequencial_pedido > 0)");
  try {
    GerarRomaneioRefaturamento(holder, 9802, -5);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    // rfind with start position 0 can match at the very beginning alone, so 0 means the message
    // opens with this text; what follows the carriage return is left open. ADD_FAILURE does not
    // end the test, so the constraint is dropped in either case.
    EXPECT_EQ(std::string(e.what()).rfind("Problemas ao Relacionar o Pedido Refaturado ao Boletim de Ocorrência! \r", 0),
              0u)
        << e.what();
  }
  // The constraint belongs to the table and not to the rows SetUp renews, so it has to be taken
  // off by hand.
  test::superExec("ALTER TABLE varno_ven.boletim_pedido_refaturado DROP CONSTRAINT teste_pedido_positivo");
}

}  // namespace
