// The warehouse file of a manifest: the record's columns and rules (no database), the
// lines the server's rows give, the stored copy, and the e-mail through a mail-server
// double on 127.0.0.1.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "Fixture.h"
#include "common/RotinasBanco.h"
#include "doubles/SmtpDouble.h"
#include "platform/net/HttpClient.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_Romaneio_Arquivo.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "platform/ui/testing/ScriptedPrompts.h"

using namespace varno;
using namespace varno::manifests;
using namespace varno::manifests::test_support;
using varno::uitest::ScriptedModalRunner;
using varno::uitest::ScriptedPrompts;

namespace {

// Fixed columns, counted from 0: product 0-19, quantity 20-24, unit 27-31, weight 34-47, plate
// 50-56, manifest 59-78, order 81-100, sector 103-122, the date at 125 and again at 137, and the
// classification flag at 164. Two blanks part the fields up to the second date. The weight carries
// four implied decimals: 7.5 is written as 75000. The substr offsets in the tests below all rest
// on this layout.
const std::string kLinhaExemplo =
    "12345               00003  UN     00000000075000  ABC1234  987                   55501                 "
    "00000000000000000012  05/03/2024  05/03/2024  00      N      S\r\n";

// The base item that gives kLinhaExemplo; the tests change one or two fields of a fresh copy. Its
// weight is worked out, not copied: M = 7.5 / 3 = 2.5 from the reservation, then 3 x 2.5 = 7.5.
// The plate has a blank and the date a time of day, and neither reaches the line.
ItemArquivoArmazem exemplo() {
  ItemArquivoArmazem i;
  i.codigoProduto = "12345";
  i.unidade = "UN";
  i.tipoClassificacao = "CCO";
  i.tipoUnidade = "U";
  i.quantidade = 3;
  i.temReserva = true;
  i.reservada = 3;
  i.reservadaPeso = 7.5;
  i.placa = "ABC 1234";
  i.romaneio = 987;
  i.pedido = 55501;
  i.setorEntrega = "12";
  i.dataEmissao = db::DateTime::fromParts(2024, 3, 5, 14, 30, 0);
  return i;
}

// ------------------------------------------------------------------ the record

TEST(ArquivoArmazemLinha, TheWorkedLineComesOutByteForByte) {
  // Compares the whole record, so a shift of a single column fails here even if the field tests
  // still pass.
  std::string l = LinhaArquivoArmazem(exemplo());
  EXPECT_EQ(l, kLinhaExemplo);
  EXPECT_EQ(l.size(), 167u);  // 165 columns + CR LF
}

// Q is the item's quantity and M the average weight of one piece. Type "P" holds Q as a weight, so
// the piece count is Q / M; type "U" holds Q as pieces, so the weight is Q x M. In "reserva sem
// peso" M is 0 and the weight column falls back to Q: 3 pieces give 30000.
TEST(ArquivoArmazemLinha, QuantityAndWeightRules) {
  struct Caso {
    const char* nome;
    std::function<void(ItemArquivoArmazem&)> ajusta;
    std::string quantidade, peso;
  };
  // The rounding case tells the two orders apart: 3 x 0.333 = 0.999 is written as 9990, while
  // multiplying before rounding would give 1.0 and 10000. In "media do item" the reservation's
  // average would be 7.5 / 3 = 2.5, so the expected 12 / 4 = 3 can only come from the item's own
  // value.
  const std::vector<Caso> casos = {
      // Weight item, no stock average: M from the reservation (20 kg / 10) = 2.
      {"peso sem media", [](auto& i) { i.tipoUnidade = "P"; i.quantidade = 10; i.reservada = 10; i.reservadaPeso = 20; },
       "00005", "00000000100000"},
      // Weight item without reservation: M counts as 1.
      {"peso sem reserva", [](auto& i) { i.tipoUnidade = "P"; i.quantidade = 10; i.temReserva = false; },
       "00010", "00000000100000"},
      // The item's own average wins over the reservation's.
      {"media do item", [](auto& i) { i.tipoUnidade = "P"; i.quantidade = 12; i.pesoMedioEstoque = 4; },
       "00003", "00000000120000"},
      // Reservation without weight: M is 0 even with an average on the item.
      {"reserva sem peso", [](auto& i) { i.tipoUnidade = "U"; i.pesoMedioEstoque = 4; i.reservadaPeso = 0; },
       "00003", "00000000030000"},
      // Shipped quantity and weighed quantity win.
      {"expedido", [](auto& i) { i.quantidadeExpedido = 7; i.quantidadePeso = 12.5; }, "00007", "00000000125000"},
      // Unit item: Q times M, M rounded to three decimals (1 / 3 = 0.333).
      {"unidade", [](auto& i) { i.quantidade = 3; i.reservada = 3; i.reservadaPeso = 1; }, "00003", "00000000009990"},
      // Other unit types: Q for both.
      {"outro tipo", [](auto& i) { i.tipoUnidade = "CX"; i.quantidade = 4; }, "00004", "00000000040000"},
  };
  for (const auto& c : casos) {
    // Each case starts from a new example, so no change leaks into the next one. Fields a case
    // leaves alone keep the example's values, such as the reservation of 3 pieces and 7.5 kg.
    ItemArquivoArmazem i = exemplo();
    c.ajusta(i);
    std::string l = LinhaArquivoArmazem(i);
    EXPECT_EQ(l.substr(20, 5), c.quantidade) << c.nome;
    EXPECT_EQ(l.substr(34, 14), c.peso) << c.nome;
    EXPECT_EQ(l.size(), 167u) << c.nome;
  }
}

TEST(ArquivoArmazemLinha, PlateSectorAndClassification) {
  ItemArquivoArmazem i = exemplo();
  // The order of the two steps shows in the result: removing the blank first gives "ABC12345" and
  // then "ABC1234", while cutting first would leave only "ABC123".
  i.placa = "AB C12345";  // blank removed, cut to seven
  i.setorEntrega = "";     // no sector: zeros
  // The example's "CCO" gives "S" in the last column; this other value gives "N".
  i.tipoClassificacao = "X";
  std::string l = LinhaArquivoArmazem(i);
  EXPECT_EQ(l.substr(50, 7), "ABC1234");
  EXPECT_EQ(l.substr(103, 20), std::string(20, '0'));
  EXPECT_EQ(l.substr(164, 1), "N");
  i.placa = "AB1";
  // Nine columns are read, the seven of the plate and the two blanks after it, so a short plate
  // must be padded and not pull the next field to the left.
  EXPECT_EQ(LinhaArquivoArmazem(i).substr(50, 9), "AB1      ");
}

// A plate that is too long is cut, but a product code, quantity or unit that is too wide throws.
// The message has to name the order and the product, so that the user can find the item to
// correct.
TEST(ArquivoArmazemLinha, AValueTooWideStopsTheFileNamingOrderAndProduct) {
  ItemArquivoArmazem i = exemplo();
  i.codigoProduto = std::string(21, '7');
  try {
    LinhaArquivoArmazem(i);
    // Reached only if no exception came. FAIL() records the failure and returns from the test, so
    // the later cases do not run.
    FAIL() << "a 21-character product code was written";
  } catch (const ErroArquivoArmazem& e) {
    EXPECT_NE(std::string(e.what()).find("pedido 55501"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(std::string(21, '7')), std::string::npos) << e.what();
  }
  // Starts over from the example; otherwise the 21-character code would still be there and could
  // throw in place of the quantity.
  i = exemplo();
  i.quantidadeExpedido = 100000;
  try {
    LinhaArquivoArmazem(i);
    FAIL() << "a quantity of 100000 was written";
  } catch (const ErroArquivoArmazem& e) {
    EXPECT_NE(std::string(e.what()).find("produto 12345"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("100000"), std::string::npos) << e.what();
  }
  // The largest quantity that five digits hold, one below the refused 100000.
  i.quantidadeExpedido = 99999;
  EXPECT_EQ(LinhaArquivoArmazem(i).substr(20, 5), "99999");
  i = exemplo();
  // Six characters for the five columns of the unit.
  i.unidade = "UNIDAD";
  EXPECT_THROW(LinhaArquivoArmazem(i), ErroArquivoArmazem);
  i = exemplo();
  i.codigoProduto = std::string(20, '7');  // fits exactly
  EXPECT_EQ(LinhaArquivoArmazem(i).size(), 167u);
}

// ------------------------------------------------------------------ the server's rows

constexpr int kEmp = 977;

// Manifest 987 (plate "ABC 1234", sector code 12) with: order 55501 'A' (item 12345 with one
// reservation), order 55502 'A' (two items, the first with two reservations, product with
// an accent in its unit), order 55503 'L'; its child 988 carries 'A' order 55504; order
// 55505 ('A', on manifest 989) is a redelivery on 987. Manifest 990 has only an 'L' order.
void semeia(int portaSmtp) {
  // Rows are removed from the reservations up to the manifests, each before the row it refers to,
  // and inserted the other way round. Items and reservations are written out of key order on
  // purpose: item 97702 before 97701, reservation 4 before 3. A file in the right order therefore
  // comes from sorting, not from insertion order. Manifest 991 is the one with expedido = 0, and
  // the warehouse of 990 has no e-mail address.
  test::superExec(R"SQL(
    INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, cgc, ramo_atividade)
      VALUES (977, 'Armazem Teste', '77.777.777/0001-77', 'FRIG') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.parametros (codigo_empresa, frete_padrao) VALUES (977, 0) ON CONFLICT DO NOTHING;
    INSERT INTO varno.usuario_empresa (username, codigo_empresa) VALUES ('ADMIN', 977) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.parametro_exportacao (codigo_empresa) VALUES (977) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.entidade (id_entidade, nome, ativa) VALUES (97720, 'TRANSPORTES ARMAZEM', 1)
      ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.transportadora (sequencial_transportadora, razao_social, cgc, gerar_conhecimento_transporte,
                                          id_entidade, utiliza_sistema_monitoramento)
      VALUES (97720, 'TRANSPORTES ARMAZEM', '12.121.212/0001-12', 0, 97720, 0) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.setor_entrega (id_setor_entrega, codigo_empresa, codigo_setor_entrega, descricao)
      VALUES (97701, 977, '12', 'SETOR 12') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.armazem_exportacao (id_armazem_exportacao, nome, e_mail)
      VALUES (97701, 'PORTO SECO', 'armazem@porto.example') ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.armazem_exportacao (id_armazem_exportacao, nome, e_mail)
      VALUES (97702, 'SEM EMAIL', NULL) ON CONFLICT DO NOTHING;
    INSERT INTO varno_ven.produto (codigo_produto, descricao, codigo_unidade_medida, tipo_classificacao) VALUES
      ('12345', 'PICANHA', 'UN', 'CCO'), ('P2', 'ALCATRA', 'KG', 'X'), ('P3', 'MAMINHA', 'PÇ', NULL)
      ON CONFLICT (codigo_produto) DO UPDATE SET codigo_unidade_medida = EXCLUDED.codigo_unidade_medida,
                                                 tipo_classificacao = EXCLUDED.tipo_classificacao;
    DELETE FROM varno_ven.estoque_reservado WHERE sequencial_item_pedido BETWEEN 97700 AND 97799;
    DELETE FROM varno_ven.item_pedido WHERE sequencial_pedido BETWEEN 55501 AND 55599;
    DELETE FROM varno_ven.controle_pedido_entregas WHERE sequencial_pedido BETWEEN 55501 AND 55599;
    DELETE FROM varno_ven.pedido WHERE sequencial_pedido BETWEEN 55501 AND 55599;
    DELETE FROM varno_ven.romaneio WHERE codigo_empresa = 977;
    INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, situacao, transbordo_carga,
                                    sequencial_romaneio_mestre, possui_romaneio_transbordo, placa_veiculo,
                                    id_setor_entrega, local_expedicao, id_armazem_exportacao, expedido, tipo_transporte,
                                    sequencial_transportadora, uf_placa, codigo_modalidade_frete)
    VALUES (987, 977, CURRENT_DATE + time '08:00', 'A', 0, NULL, 1, 'ABC 1234', 97701, 'A', 97701, 1, 'PR', 97720, 'SP', 0),
           (988, 977, CURRENT_DATE + time '08:10', 'A', 1, 987, 0, 'XYZ9999', NULL, 'A', 97701, 1, 'PR', 97720, 'SP', 0),
           (989, 977, CURRENT_DATE + time '08:20', 'A', 0, NULL, 0, 'QQQ1111', NULL, 'A', 97701, 1, 'PR', 97720, 'SP', 0),
           (990, 977, CURRENT_DATE + time '08:30', 'A', 0, NULL, 0, 'LLL0000', NULL, 'A', 97702, 1, 'PR', 97720, 'SP', 0),
           (991, 977, CURRENT_DATE + time '08:40', 'A', 0, NULL, 0, 'NNN0000', NULL, 'A', 97701, 0, 'PR', 97720, 'SP', 0);
    INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, situacao,
                                  sequencial_romaneio, local_expedicao, ordem_carregamento) VALUES
      (55501, 'N1', 977, TIMESTAMP '2024-03-05 14:30:00', 'A', 987, 'A', 1),
      (55502, 'N2', 977, DATE '2024-03-06', 'A', 987, 'A', 2),
      (55503, 'N3', 977, DATE '2024-03-06', 'A', 987, 'L', 3),
      (55504, 'N4', 977, DATE '2024-03-06', 'A', 988, 'A', 1),
      (55505, 'N5', 977, DATE '2024-03-06', 'A', 989, 'A', 1),
      (55506, 'N6', 977, DATE '2024-03-06', 'A', 990, 'L', 1);
    INSERT INTO varno_ven.controle_pedido_entregas (id_controle_pedido_entrega, sequencial_pedido,
                                                    sequencial_romaneio_reentrega, situacao)
      VALUES (55505, 55505, 987, 'P');
    INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                       quantidade_original, quantidade_expedido, quantidade_peso, tipo_unidade_medida,
                                       peso_medio_estoque, modo_embarque, valor_unitario, desconto)
    SELECT v.k, v.p, pr.sequencial_produto, v.q, v.q, 0, 0, v.t, v.m, 'L', 10, 0
      FROM (VALUES (97702, 55502, 'P2', 10, 'P', NULL),
                   (97701, 55501, '12345', 3, 'U', NULL),
                   (97703, 55502, 'P3', 2, 'U', 1.5),
                   (97704, 55503, '12345', 1, 'U', NULL),
                   (97705, 55504, '12345', 1, 'U', NULL),
                   (97706, 55505, '12345', 1, 'U', NULL),
                   (97707, 55506, '12345', 1, 'U', NULL)) v (k, p, c, q, t, m)
      JOIN varno_ven.produto pr ON pr.codigo_produto = v.c;
    INSERT INTO varno_ven.estoque_reservado (id_estoque_reservado, sequencial_item_pedido, quantidade_reservada,
                                             quantidade_reservada_peso)
    VALUES (2, 97701, 3, 7.5), (4, 97702, 5, 10), (3, 97702, 2, 10);
  )SQL");
  // The company insert above does nothing when the row exists, so the mail settings are set by an
  // UPDATE on each call. This puts in the port of the current mail double and undoes the settings
  // that the mail tests change.
  test::superExec(
      "UPDATE varno_fis.empresa SET smtp = '127.0.0.1', porta = " + std::to_string(portaSmtp) +
      ", pop3 = 110, mail_faturamento_saida = 'faturamento@empresa.example', senha_faturamento = 'S3nh@-Secreta!', "
      "utiliza_autenticacao_servidor = 1, possui_conexao_segura_ssl = 0 WHERE codigo_empresa = 977");
}

// Splits the file into lines and keeps the CR LF on each, so that a line can be compared whole and
// measures 167 bytes. Empty input gives no lines. Every line, the last one included, must end in
// CR LF.
std::vector<std::string> linhas(const std::string& bytes) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < bytes.size()) {
    size_t e = bytes.find("\r\n", p);
    // The + 2 takes the CR LF into the line, and the next search starts just after it.
    out.push_back(bytes.substr(p, e - p + 2));
    p = e + 2;
  }
  return out;
}

class ArquivoArmazem : public RomaneioDb {
 protected:
  // The double has to be started before semeia, which writes its port into the company's row.
  void SetUp() override {
    RomaneioDb::SetUp();
    smtp.start();
    semeia(smtp.port());
  }
  // Undone in the reverse order of SetUp: the mail double stops before the database part goes.
  void TearDown() override {
    smtp.stop();
    RomaneioDb::TearDown();
  }
  doubles::SmtpDouble smtp;
};

// Runs the generator on the seeded rows. An item gives one line for each of its reservations, or a
// single line if it has none, so the two items of order 55502 become three lines.
TEST_F(ArquivoArmazem, LinesComeFromTheManifestsOwnWarehouseOrdersInOrder) {
  std::string bytes = GerarArquivoArmazem(*conn, 987);
  auto l = linhas(bytes);
  // 55501 once; 55502: P2 with two reservations (ids 3 then 4, written in the other order), P3 without;
  // no 'L', child or redelivery order.
  ASSERT_EQ(l.size(), 4u) << bytes;
  EXPECT_EQ(l[0], kLinhaExemplo);
  EXPECT_EQ(l[1].substr(0, 20), "P2                  ");
  // P2 is a weight item of 10 kg, and both of its lines divide the full 10 kg by the average of
  // their own reservation.
  EXPECT_EQ(l[1].substr(20, 5), "00002");  // reservation 3 first: 10 / (10 / 2 = 5) + 0.499 → 2
  EXPECT_EQ(l[2].substr(20, 5), "00005");  // reservation 4: 10 / (10 / 5 = 2) + 0.499 → 5
  EXPECT_EQ(l[3].substr(0, 2), "P3");
  // The accented letter has to take one byte here; in UTF-8 it would take two and leave one blank
  // less in the field. The length 5 is given with the literal.
  EXPECT_EQ(l[3].substr(27, 5), std::string("P\xC7   ", 5));  // Windows-1252
  // This item has an average of 1.5 of its own, yet without a reservation it is not used: 2 x 1 =
  // 2 is written as 20000, where 2 x 1.5 would be 30000.
  EXPECT_EQ(l[3].substr(34, 14), "00000000020000");             // no reservation: M = 1
  // The order number expected on each line; 55502 appears three times, for P2 twice and P3 once.
  const std::vector<std::string> pedidos = {"55501", "55502", "55502", "55502"};
  for (size_t k = 0; k < l.size(); ++k) {
    EXPECT_EQ(l[k].size(), 167u);
    EXPECT_EQ(l[k].substr(81, 20), pedidos[k] + std::string(15, ' '));
    EXPECT_EQ(l[k].substr(59, 20), "987" + std::string(17, ' '));
  }
  // Only 'L' orders: an empty file.
  EXPECT_EQ(GerarArquivoArmazem(*conn, 990), "");
}

TEST_F(ArquivoArmazem, AQuantityTooWideStopsTheFileNamingOrderAndProduct) {
  // Item 97703 is P3, the last line of the file. The lines before it are fine, yet the whole call
  // throws, so the caller never gets a partial file.
  test::superExec("UPDATE varno_ven.item_pedido SET quantidade_expedido = 100000 WHERE sequencial_item_pedido = 97703");
  try {
    GerarArquivoArmazem(*conn, 987);
    FAIL();
  } catch (const ErroArquivoArmazem& e) {
    EXPECT_NE(std::string(e.what()).find("a quantidade \"100000\""), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("pedido 55502, produto P3"), std::string::npos) << e.what();
  }
}

// ------------------------------------------------------------------ e-mail

TEST_F(ArquivoArmazem, MailCarriesTheStoredFileAsItsAttachment) {
  std::string bytes = GerarArquivoArmazem(*conn, 987);
  // The mail takes its attachment from the stored copy and does not generate the file again, so
  // the copy has to be saved first.
  GravarArquivoGerado(*conn, 987, bytes);
  // Gives the user ADMIN an address of type 'TA', which the message must use as its sender. The
  // closing UPDATE covers a database that already has an employee for ADMIN, where the INSERT does
  // nothing.
  test::superExec(
      "INSERT INTO varno_ven.entidade (id_entidade, nome) VALUES (97790, 'USUARIO ADMIN') ON CONFLICT DO NOTHING;"
      "INSERT INTO varno_ven.entidade_email (id_entidade_email, id_entidade, tipo, e_mail) VALUES "
      "(97790, 97790, 'TA', 'admin@empresa.example') ON CONFLICT DO NOTHING;"
      "INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, id_entidade) VALUES "
      "(97790, 'ADMIN', 'ADMIN', 97790) ON CONFLICT DO NOTHING;"
      "UPDATE varno_rh.funcionario SET id_entidade = 97790 WHERE username = 'ADMIN'");
  // A temporary folder of this test alone, to see that the attachment does not outlive the send.
  QTemporaryDir runtime;
  // A variable that is not set comes back as a null array, which differs from one set to an empty
  // value; the restore below depends on that difference.
  const QByteArray antes = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  EnviarArquivoEmail(*conn, 987);
  // Has to be read while the variable still points to the private folder.
  const QString pasta = common::RetornaDiretorioTemporario();
  // Restored before the checks, so that a failed ASSERT cannot leave the changed variable to later
  // tests.
  if (antes.isNull()) qunsetenv("XDG_RUNTIME_DIR");
  else qputenv("XDG_RUNTIME_DIR", antes);
  // Without this check the next one would prove nothing: an empty folder somewhere else would also
  // pass.
  EXPECT_TRUE(pasta.startsWith(runtime.path())) << pasta.toStdString();
  EXPECT_TRUE(QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  auto s = smtp.sessoes();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(s[0].aceita);
  EXPECT_EQ(s[0].usuario, "faturamento@empresa.example");
  EXPECT_EQ(s[0].senha, "S3nh@-Secreta!");
  EXPECT_EQ(s[0].mailFrom, "admin@empresa.example");  // the user's own 'TA' address
  // The recipient is the address of the manifest's warehouse.
  EXPECT_EQ(s[0].rcptTo, (std::vector<std::string>{"armazem@porto.example"}));
  EXPECT_EQ(s[0].cabecalho("Subject"), "Referente ao Romaneio 987");
  auto partes = s[0].partes();
  ASSERT_EQ(partes.size(), 2u);
  EXPECT_EQ(partes[0].conteudo, "Segue e-mail com o arquivo em anexo referente ao Romaneio 987");
  EXPECT_EQ(partes[1].nomeArquivo, "ROMANEIO987.TXT");
  // The part is received with one more CR LF than the stored bytes, which already end in one of
  // their own.
  EXPECT_EQ(partes[1].conteudo, bytes + "\r\n");
}

TEST_F(ArquivoArmazem, MailRefusalsAndConfigurationMessages) {
  GravarArquivoGerado(*conn, 987, GerarArquivoArmazem(*conn, 987));
  // Gives the exception's text, or a marker when the send went through, so that success and
  // failure can both be compared as strings.
  auto falha = [&](double romaneio) -> std::string {
    try {
      EnviarArquivoEmail(*conn, romaneio);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "<enviado>";
  };
  // The server refuses the message.
  smtp.recusar(doubles::SmtpDouble::Etapa::Data, 554, "5.7.1 Message rejected");
  std::string m = falha(987);
  // rfind with position 0 tests for a prefix: the text must begin with this wording, not just
  // contain it.
  EXPECT_EQ(m.rfind("ERRO NO ENVIO DO EMAIL, ERRO : ", 0), 0u) << m;
  EXPECT_NE(m.find("554"), std::string::npos) << m;
  // The error text reaches the user, so it must never carry the mail password.
  EXPECT_EQ(m.find("S3nh@-Secreta!"), std::string::npos) << m;
  // Refused log-in: the password is in no message.
  smtp.recusar(doubles::SmtpDouble::Etapa::Auth, 535, "5.7.8 Authentication failed");
  m = falha(987);
  EXPECT_EQ(m.rfind("ERRO NO ENVIO DO EMAIL, ERRO : ", 0), 0u) << m;
  EXPECT_EQ(m.find("S3nh@-Secreta!"), std::string::npos) << m;
  // The refusal stays in force until it is changed; cleared here, so that the next failure can
  // only come from the TLS setting.
  smtp.recusar(doubles::SmtpDouble::Etapa::Nenhuma);
  // The company's TLS switch: a server without TLS is refused before any log-in.
  test::superExec("UPDATE varno_fis.empresa SET possui_conexao_segura_ssl = 1 WHERE codigo_empresa = 977");
  m = falha(987);
  EXPECT_EQ(m.rfind("ERRO NO ENVIO DO EMAIL, ERRO : ", 0), 0u) << m;
  // Neither the password nor the message body may have gone out over the unencrypted connection.
  EXPECT_EQ(smtp.sessoes().back().senha, "");
  EXPECT_TRUE(smtp.sessoes().back().mensagem.empty());
  // Without authentication no log-in is tried.
  test::superExec("UPDATE varno_fis.empresa SET possui_conexao_segura_ssl = 0, utiliza_autenticacao_servidor = 0 "
                  "WHERE codigo_empresa = 977");
  EXPECT_EQ(falha(987), "<enviado>");
  EXPECT_EQ(smtp.sessoes().back().usuario, "");
  EXPECT_TRUE(smtp.sessoes().back().aceita);
  // Log-in is switched on again, so that the cases below differ from a working setup only in what
  // each one changes.
  test::superExec("UPDATE varno_fis.empresa SET utiliza_autenticacao_servidor = 1 WHERE codigo_empresa = 977");
  // A file never saved is not mailed.
  EXPECT_NE(falha(989).find("ainda não foi gerado"), std::string::npos);
  // No recipient at the warehouse.
  EXPECT_EQ(falha(990),
            "ATENÇÃO! É necessário configurar o E-mail do Destinatário no Cadastro do Armazem. Por favor verifique.");
  // Port 0, or no host, or no user: the sender's configuration.
  const std::string remetente =
      "ATENÇÃO! É necessário configurar os dados do E-mail do Remetente no\r\nCadastro de Empresas aba Parâmetros "
      "Internet. Por favor verifique.";
  test::superExec("UPDATE varno_fis.empresa SET porta = 0 WHERE codigo_empresa = 977");
  EXPECT_EQ(falha(987), remetente);
  // The port is valid again, so the missing host alone must give the message.
  test::superExec("UPDATE varno_fis.empresa SET porta = 25, smtp = NULL WHERE codigo_empresa = 977");
  EXPECT_EQ(falha(987), remetente);
  // A manifest without a warehouse gives no row: the sender's configuration too.
  test::superExec("UPDATE varno_fis.empresa SET smtp = '127.0.0.1' WHERE codigo_empresa = 977;"
                  "UPDATE varno_ven.romaneio SET id_armazem_exportacao = NULL WHERE sequencial_romaneio = 987");
  EXPECT_EQ(falha(987), remetente);
  // The count also shows that the checks on the configuration, the recipient and the stored copy
  // all run before any connection is opened.
  EXPECT_EQ(smtp.sessoes().size(), 4u);  // the refused, TLS and plain sends reached the server; no other
}

// ------------------------------------------------------------------ the buttons

// Notes, when the success message shows, whether the copy is already stored.
class PromptsComCopia : public ScriptedPrompts {
 public:
  // Stays false if the success message never shows, so a test that reads it also fails when the
  // message is missing.
  bool guardadoNaMensagem = false;
  // Kept because a scripted expectation checks one fragment; the deadline test looks for further
  // fragments in the same message.
  QString ultima;  // the last message shown

 protected:
  // Queries the database at the moment the message is shown, which a check after the click could
  // not do: by then the copy would be stored in either order. The query is fixed to manifest 987,
  // so the flag says nothing about other manifests. The base class then answers from the script.
  int doMessage(ui::MsgKind kind, const QString& text, ui::MsgButtons buttons, const QString& caption) override {
    ultima = text;
    if (text == "Arquivo Gerado com Sucesso! ")
      guardadoNaMensagem = !db::scalar("SELECT ARQUIVO_GERADO FROM VARNO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 987")
                                .isNull();
    return ScriptedPrompts::doMessage(kind, text, buttons, caption);
  }
};

class ArquivoArmazemTela : public ListaRomaneio<ArquivoArmazem, PromptsComCopia> {
 protected:
  // The release option is switched on before the list opens, so the buttons are tested with the
  // rule in force. The UPDATE serves a configuration table that has a row, the INSERT an empty
  // one.
  void SetUp() override {
    ArquivoArmazem::SetUp();
    test::superExec(
        "UPDATE varno.config_varno SET utiliza_liberacao_romaneio = 1;"
        "INSERT INTO varno.config_varno (id_config_varno, utiliza_liberacao_romaneio) "
        "SELECT 1, 1 WHERE NOT EXISTS (SELECT 1 FROM varno.config_varno)");
    abreLista(977);
  }
  // The list is closed first, while the database and the mail double it may use are still there.
  void TearDown() override {
    fechaLista();
    ArquivoArmazem::TearDown();
  }
  // The stored copy as text. Use it together with armazenadoNulo where an empty copy has to be
  // told from one never saved.
  std::string armazenado(double romaneio) {
    return db::scalar("SELECT ARQUIVO_GERADO FROM VARNO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R",
                      {{"R", db::Value(romaneio)}})
        .asString();
  }
  bool armazenadoNulo(double romaneio) {
    return db::scalar("SELECT ARQUIVO_GERADO FROM VARNO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :R",
                      {{"R", db::Value(romaneio)}})
        .isNull();
  }
};

TEST_F(ArquivoArmazemTela, SaveWritesTheFileStoresTheSameBytesThenSaysSo) {
  QTemporaryDir dir;
  const QString nome = dir.filePath("Romaneio987.TXT");
  noEditor(987, [&](TF_Romaneio_Detalhe& ed) {
    EXPECT_TRUE(ed.componentRef<QPushButton>("btnSalvarArquivo").isEnabled());
    // The answers are queued before the click, because click() runs the whole save, with its
    // dialogs, before it returns.
    prompts->expectSaveFile(nome);
    prompts->expect("Arquivo Gerado com Sucesso! ", ui::mrOk, ui::MsgKind::Information);
    ed.componentRef<QPushButton>("btnSalvarArquivo").click();
    // The copy was already stored when the success message showed.
    EXPECT_TRUE(prompts->guardadoNaMensagem);
    prompts->verify();
  });
  QFile f(nome);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray conteudo = f.readAll();
  EXPECT_EQ(conteudo.left(167).toStdString(), kLinhaExemplo);
  // The file on disk and the stored copy must be the same bytes, since the copy is what is mailed
  // later.
  EXPECT_EQ(armazenado(987), conteudo.toStdString());
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

  // Only 'L' orders: a 0-byte file, an empty (not missing) copy.
  const QString vazio = dir.filePath("Romaneio990.TXT");
  noEditor(990, [&](TF_Romaneio_Detalhe& ed) {
    prompts->expectSaveFile(vazio);
    prompts->expect("Arquivo Gerado com Sucesso! ");
    ed.componentRef<QPushButton>("btnSalvarArquivo").click();
  });
  EXPECT_EQ(QFileInfo(vazio).size(), 0);
  // NULL means that no file was ever saved; a manifest with no lines still counts as saved, with
  // an empty string.
  EXPECT_FALSE(armazenadoNulo(990));
  EXPECT_EQ(armazenado(990), "");
}

TEST_F(ArquivoArmazemTela, AFileThatCannotBeWrittenOrAValueTooWideStoresNothing) {
  // The order on 989 is valid, so only the path fails. The copy must stay NULL, which means the
  // file is written before the copy is stored.
  noEditor(989, [&](TF_Romaneio_Detalhe& ed) {
    prompts->expectSaveFile("/nao/existe/Romaneio989.TXT");
    ed.componentRef<QPushButton>("btnSalvarArquivo").click();  // no success message
  });
  // Failures of the save arrive in the errors list and not as a scripted message.
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("Não foi possível gravar o arquivo /nao/existe/Romaneio989.TXT")) << errors[0].toStdString();
  EXPECT_TRUE(armazenadoNulo(989));
  errors.clear();
  // Item 97706 is the one on order 55505 of this manifest; six digits do not fit the five columns.
  test::superExec("UPDATE varno_ven.item_pedido SET quantidade_expedido = 123456 WHERE sequencial_item_pedido = 97706");
  QTemporaryDir dir;
  noEditor(989, [&](TF_Romaneio_Detalhe& ed) {
    prompts->expectSaveFile(dir.filePath("Romaneio989.TXT"));
    ed.componentRef<QPushButton>("btnSalvarArquivo").click();
  });
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains("pedido 55505, produto 12345")) << errors[0].toStdString();
  // Not even an empty file may be left: the lines are built before the file is created.
  EXPECT_FALSE(QFile::exists(dir.filePath("Romaneio989.TXT")));
  EXPECT_TRUE(armazenadoNulo(989));
}

TEST_F(ArquivoArmazemTela, SaveAndSendNeedTheRelease) {
  // Manifest 991 is seeded with expedido = 0, so both buttons must stop at their message, before
  // anything is stored or mailed.
  noEditor(991, [&](TF_Romaneio_Detalhe& ed) {
    prompts->expect(
        "Para Salvar o Arquivo é necessário marcar a opção \"Liberar para Expedição\"! Por favor, verifique!", ui::mrOk,
        ui::MsgKind::Error);
    ed.componentRef<QPushButton>("btnSalvarArquivo").click();
    prompts->expect(
        "Para Enviar o Arquivo é necessário marcar a opção \"Liberar para Expedição\"! Por favor, verifique!", ui::mrOk,
        ui::MsgKind::Error);
    ed.componentRef<QPushButton>("btnEnviarArquivo").click();
  });
  EXPECT_TRUE(armazenadoNulo(991));
  EXPECT_TRUE(smtp.sessoes().empty());
}

TEST_F(ArquivoArmazemTela, SendAsksThenMailsOrShowsTheError) {
  GravarArquivoGerado(*conn, 987, GerarArquivoArmazem(*conn, 987));
  noEditor(987, [&](TF_Romaneio_Detalhe& ed) {
    const QString pergunta = "Deseja enviar o Arquivo referente ao Romaneio 987 por e-mail ao Armazém?";
    prompts->expect(pergunta, ui::mrNo, ui::MsgKind::Warning);
    ed.componentRef<QPushButton>("btnEnviarArquivo").click();
    // Answering No must end the action before any connection to the server.
    EXPECT_TRUE(smtp.sessoes().empty());
    prompts->expect(pergunta, ui::mrYes, ui::MsgKind::Warning);
    ed.componentRef<QPushButton>("btnEnviarArquivo").click();  // no message on success
    EXPECT_EQ(smtp.sessoes().size(), 1u);
    smtp.recusar(doubles::SmtpDouble::Etapa::Data, 554, "5.7.1 Message rejected");
    prompts->expect(pergunta, ui::mrYes, ui::MsgKind::Warning);
    prompts->expectContaining("ERRO NO ENVIO DO EMAIL, ERRO : ", ui::mrOk, ui::MsgKind::Error);
    ed.componentRef<QPushButton>("btnEnviarArquivo").click();
  });
  // A failed send is shown as a message by the screen itself, so nothing may reach the errors
  // list, unlike a failed save.
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// A mail server that stops answering at any step: "Enviar Arquivo" ends within the outside
// services' deadline (net/deadline_ms), the error says which limit ended it and what was
// awaited, and nothing goes out as sent.
TEST_F(ArquivoArmazemTela, SendEndsAtTheConfiguredDeadlineWhereverTheServerStalls) {
  using namespace std::chrono_literals;
  using Pausa = doubles::SmtpDouble::Pausa;
  GravarArquivoGerado(*conn, 987, GerarArquivoArmazem(*conn, 987));
  // The limits are defaults shared by the whole process, so they must be put back for the tests
  // that follow.
  const net::Limits antes = net::defaultLimits();
  struct Restaura {
    net::Limits l;
    // Done in a destructor, so the limits return even when an ASSERT leaves the test early.
    ~Restaura() { net::setDefaultLimits(l); }
  } restaura{antes};
  net::Limits curto = antes;
  curto.deadline = 1500ms;
  net::setDefaultLimits(curto);
  // One stall for each step of the SMTP dialogue, with the text that must say what was awaited.
  // The greeting entry stops at "prazo " and leaves open which limit is named; the check for "1500
  // ms" below covers its value.
  const struct {
    Pausa pausa;
    const char* aguardado;
  } casos[] = {
      {Pausa::Saudacao, "aguardando a saudação do servidor: prazo "},
      {Pausa::MailFrom, "aguardando a resposta a MAIL: prazo total de 1500 ms."},
      {Pausa::RcptTo, "aguardando a resposta a RCPT: prazo total de 1500 ms."},
      {Pausa::Data, "aguardando a resposta a DATA: prazo total de 1500 ms."},
      {Pausa::FimDados, "aguardando a resposta ao fim da mensagem: prazo total de 1500 ms."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.aguardado);
    // The silence of 60 s is far longer than the deadline, so a client that waited for the server
    // would break the upper time bound.
    smtp.calarEm(c.pausa, 60s);
    const size_t sessoes = smtp.sessoes().size();
    noEditor(987, [&](TF_Romaneio_Detalhe& ed) {
      prompts->expect("Deseja enviar o Arquivo referente ao Romaneio 987 por e-mail ao Armazém?", ui::mrYes,
                      ui::MsgKind::Warning);
      prompts->expectContaining("ERRO NO ENVIO DO EMAIL, ERRO : Tempo esgotado no envio do e-mail", ui::mrOk,
                                ui::MsgKind::Error);
      const auto inicio = std::chrono::steady_clock::now();
      ed.componentRef<QPushButton>("btnEnviarArquivo").click();
      const auto levou = std::chrono::steady_clock::now() - inicio;
      // The lower bound shows that the deadline ended the send and not some immediate failure; it
      // allows 100 ms of tolerance. The upper bound leaves 2 s above the deadline for the screen
      // and a slow machine.
      EXPECT_GE(levou, 1400ms);
      EXPECT_LT(levou, 3500ms);
      prompts->verify();
    });
    EXPECT_TRUE(prompts->ultima.contains(QString::fromUtf8(c.aguardado))) << prompts->ultima.toStdString();
    EXPECT_TRUE(prompts->ultima.contains("1500 ms")) << prompts->ultima.toStdString();
    const auto s = smtp.sessoes();
    // Exactly one new session: the send is not tried again after the timeout.
    ASSERT_EQ(s.size(), sessoes + 1);
    EXPECT_FALSE(s.back().aceita);
    // Lets the double answer again before the next case sets its own stall.
    smtp.calarEm(Pausa::Nenhuma, 0ms);
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

}  // namespace
