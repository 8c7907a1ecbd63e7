// Which of the manifest editor's fields are enabled, shown or bound where, from the manifest's
// state, as tables.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "manifests/CamposRomaneio.h"

using namespace varno::manifests;

namespace {

// An open manifest of a distributor being edited, no invoice, no children, nothing switched on.
FatosCamposRomaneio aberto() {
  // Each test takes a fresh copy of this baseline and alters only what its case names, so expected
  // values in the tables depend on these settings as well as on the case. Changing one here can
  // shift results in several tests at once.
  FatosCamposRomaneio f;
  // Editing has to be on: the meat packer's release mark and the clearing of the warehouse both
  // turn false without it, and each has a case that switches it off to show so.
  f.emEdicao = true;
  f.localExpedicao = "L";
  f.ramoAtividade = "DIST";
  f.versaoXmlNfe = "4.00";
  // The change button starts enabled, so only the case that turns it off shows its effect on the
  // transshipment box.
  f.alteraTransbordoHabilitado = true;
  return f;
}

// Keeps three outcomes apart: "sim", "nao" and "-" for no value. An unset result therefore can't
// pass for false, and a failed comparison prints something readable.
std::string str(const std::optional<bool>& v) { return v ? (*v ? "sim" : "nao") : "-"; }
// An empty text yields an empty string while an unset one yields "-", so the two don't compare
// equal.
std::string str(const std::optional<QString>& v) { return v ? v->toStdString() : "-"; }

// The four cases cover every combination of the two facts. Being invoiced alone decides editavel
// and a weighing alone decides placa, so an invoiced manifest without a weighing still expects
// placa true.
TEST(CamposRomaneio, AnInvoicedManifestIsFrozenAndAWeighingHoldsThePlate) {
  struct Caso {
    const char* nome;
    // Takes the facts by reference because the lambda changes the caller's copy in place; an empty
    // lambda tests the baseline itself.
    std::function<void(FatosCamposRomaneio&)> muda;
    bool editavel, placa;
  } casos[] = {
      {"open manifest", [](auto&) {}, true, true},
      {"invoiced", [](auto& f) { f.faturado = true; }, false, true},
      {"with a weighing", [](auto& f) { f.pesagem = true; }, true, false},
      {"invoiced with a weighing", [](auto& f) { f.faturado = f.pesagem = true; }, false, false},
  };
  for (const Caso& c : casos) {
    // Built inside the loop so that one case's changes don't carry over into the next.
    FatosCamposRomaneio f = aberto();
    c.muda(f);
    const CamposRomaneio r = camposRomaneio(f);
    EXPECT_EQ(r.editavel, c.editavel) << c.nome;
    EXPECT_EQ(r.placa, c.placa) << c.nome;
  }
}

// With usaLiberacao off, the caption and field are expected to be unset rather than empty. With it
// on, only FRIG gets EXPEDIDO and its own caption; DIST and SOAP share LIBERADO.
TEST(CamposRomaneio, TheReleaseBoxFollowsTheConfigurationAndTheLineOfBusiness) {
  struct Caso {
    const char* nome;
    std::function<void(FatosCamposRomaneio&)> muda;
    bool painel;
    std::optional<QString> legenda, campo;
    bool marcaLiberado;
  };
  const std::optional<QString> nada;
  const Caso casos[] = {
      {"not used: box hidden and left as it is", [](auto& f) { f.ramoAtividade = "FRIG"; }, false, nada, nada, false},
      {"distributor", [](auto& f) { f.usaLiberacao = true; }, true, "Liberar para o Faturamento", "LIBERADO", false},
      {"meat packer",
       [](auto& f) {
         f.usaLiberacao = true;
         f.ramoAtividade = "FRIG";
       },
       true, "Liberar para a Expedição", "EXPEDIDO", true},
      {"meat packer, row not being edited",
       [](auto& f) {
         f.usaLiberacao = true;
         f.ramoAtividade = "FRIG";
         // Leaving edit mode changes only the mark: panel, caption and field stay as in the meat
         // packer case above, but marcaLiberado drops to false.
         f.emEdicao = false;
       },
       true, "Liberar para a Expedição", "EXPEDIDO", false},
      {"soap maker",
       [](auto& f) {
         f.usaLiberacao = true;
         f.ramoAtividade = "SOAP";
       },
       true, "Liberar para o Faturamento", "LIBERADO", false},
  };
  for (const Caso& c : casos) {
    FatosCamposRomaneio f = aberto();
    c.muda(f);
    const CamposRomaneio r = camposRomaneio(f);
    EXPECT_EQ(r.painelLiberacao, c.painel) << c.nome;
    EXPECT_EQ(str(r.legendaLiberacao), str(c.legenda)) << c.nome;
    EXPECT_EQ(str(r.campoLiberacao), str(c.campo)) << c.nome;
    EXPECT_EQ(r.marcaLiberado, c.marcaLiberado) << c.nome;
  }
}

// The seal (lacre) comes from the line of business, true for FRIG and SOAP but not DIST, while the
// other four flags each answer to one parameter. Each case changes one fact and expects at most
// one flag, which also catches a parameter that leaks into another flag.
TEST(CamposRomaneio, SealCertificatesAndTimesFollowTheCompany) {
  struct Caso {
    const char* nome;
    std::function<void(FatosCamposRomaneio&)> muda;
    bool lacre, certificado, selo, horarios, entregaAposReentrega;
  } casos[] = {
      {"distributor without parameters", [](auto&) {}, false, false, false, false, false},
      {"meat packer", [](auto& f) { f.ramoAtividade = "FRIG"; }, true, false, false, false, false},
      {"soap maker", [](auto& f) { f.ramoAtividade = "SOAP"; }, true, false, false, false, false},
      {"sanitary certificates", [](auto& f) { f.parametros.controleCsn = true; }, false, true, false, false, false},
      {"fiscal seal", [](auto& f) { f.parametros.seloFiscal = true; }, false, false, true, false, false},
      {"departure times", [](auto& f) { f.parametros.horaSaidaFaturamento = 1; }, false, false, false, true, false},
      {"departure times only when exactly 1", [](auto& f) { f.parametros.horaSaidaFaturamento = 2; }, false, false,
       false, false, false},
      {"receiving hours asked", [](auto& f) { f.parametros.obrigaHorarioRecebimento = 1; }, false, false, false, false,
       true},
  };
  for (const Caso& c : casos) {
    FatosCamposRomaneio f = aberto();
    c.muda(f);
    const CamposRomaneio r = camposRomaneio(f);
    EXPECT_EQ(r.lacre, c.lacre) << c.nome;
    EXPECT_EQ(r.certificado, c.certificado) << c.nome;
    EXPECT_EQ(r.seloFiscal, c.selo) << c.nome;
    EXPECT_EQ(r.horarios, c.horarios) << c.nome;
    EXPECT_EQ(r.colunasEntregaAposReentrega, c.entregaAposReentrega) << c.nome;
  }
}

TEST(CamposRomaneio, TransshipmentTabBoxChangeButtonAndMaster) {
  struct Caso {
    const char* nome;
    std::function<void(FatosCamposRomaneio&)> muda;
    bool aba, chk;
    // Unset in every case with children, whether or not the button is enabled, and false in every
    // case without them.
    std::optional<bool> altera;
    bool mestre;
  };
  const std::optional<bool> nada;
  const Caso casos[] = {
      {"no children", [](auto&) {}, false, true, false, true},
      {"marked, no children yet", [](auto& f) { f.possuiRomaneioTransbordo = 1; }, true, true, false, false},
      {"children, none invoiced",
       [](auto& f) {
         // The mark and the children are separate facts. The mark opens the tab, and a value of
         // exactly 1 also takes the master away; the children are what lock the box.
         f.possuiRomaneioTransbordo = 1;
         f.temFilhos = true;
       },
       true, false, nada, false},
      {"children with an authorised invoice",
       [](auto& f) {
         f.possuiRomaneioTransbordo = 1;
         f.temFilhos = true;
         f.alteraTransbordo = 1;
       },
       true, true, nada, false},
      {"children with an authorised invoice, change button off by the list",
       [](auto& f) {
         f.possuiRomaneioTransbordo = 1;
         f.temFilhos = true;
         f.alteraTransbordo = 1;
         // Children lock the box unless alteraTransbordo is 1 and the button is enabled. With the
         // button off, chk falls back to false, as if no invoice had been authorised.
         f.alteraTransbordoHabilitado = false;
       },
       true, false, nada, false},
      {"a mark other than 1 shows the tab and leaves the master free", [](auto& f) { f.possuiRomaneioTransbordo = 2; },
       true, true, false, true},
  };
  for (const Caso& c : casos) {
    FatosCamposRomaneio f = aberto();
    c.muda(f);
    const CamposRomaneio r = camposRomaneio(f);
    EXPECT_EQ(r.abaTransbordo, c.aba) << c.nome;
    EXPECT_EQ(r.chkTransbordo, c.chk) << c.nome;
    EXPECT_EQ(str(r.alteraTransbordo), str(c.altera)) << c.nome;
    EXPECT_EQ(r.romaneioMestre, c.mestre) << c.nome;
  }
}

// The monitoring tab needs monitoramentoViagem on, and either being a child or having orders left
// to invoice is enough to hide it again.
TEST(CamposRomaneio, MonitoringOperationTypeCancellationAndFreightModes) {
  struct Caso {
    const char* nome;
    std::function<void(FatosCamposRomaneio&)> muda;
    bool monitoramento, tipoOperacao, cancelamento;
    // Only the whole part of the layout is expected: "4.00" gives 4, "3.10" gives 3 rather than
    // 3.1, and an empty layout gives 0. Whole numbers are exact in a double, so plain equality
    // works.
    double versao;
  } casos[] = {
      {"nothing switched on", [](auto&) {}, false, false, false, 4},
      {"monitoring", [](auto& f) { f.monitoramentoViagem = true; }, true, false, false, 4},
      {"monitoring, but a child",
       [](auto& f) {
         f.monitoramentoViagem = true;
         f.transbordoCarga = 1;
       },
       false, false, false, 4},
      {"monitoring, orders left to invoice",
       [](auto& f) {
         f.monitoramentoViagem = true;
         f.pedidosSemFaturar = 2;
       },
       false, false, false, 4},
      {"multi CT-e", [](auto& f) { f.multiCte = true; }, false, true, false, 4},
      {"cancelled", [](auto& f) { f.cancelado = true; }, false, false, true, 4},
      {"layout 3.10", [](auto& f) { f.versaoXmlNfe = "3.10"; }, false, false, false, 3},
      {"no layout", [](auto& f) { f.versaoXmlNfe.clear(); }, false, false, false, 0},
  };
  for (const Caso& c : casos) {
    FatosCamposRomaneio f = aberto();
    c.muda(f);
    const CamposRomaneio r = camposRomaneio(f);
    EXPECT_EQ(r.abaMonitoramento, c.monitoramento) << c.nome;
    EXPECT_EQ(r.tipoOperacao, c.tipoOperacao) << c.nome;
    EXPECT_EQ(r.cancelamento, c.cancelamento) << c.nome;
    EXPECT_EQ(r.versaoModalidade, c.versao) << c.nome;
  }
}

// Only 1 selects the loading title and the wider column; 0 and 2 both give "Ordem Embarque" at 70,
// so a test for non-zero would fail on the last case.
TEST(CamposRomaneio, LoadColumnsFollowTheLoadingOrder) {
  struct Caso {
    double ordem;
    const char* titulo;
    int largura;
  } casos[] = {{0, "Ordem Embarque", 70}, {1, "Ordem Carregamento", 100}, {2, "Ordem Embarque", 70}};
  for (const Caso& c : casos) {
    FatosCamposRomaneio f = aberto();
    f.ordemCarregamento = c.ordem;
    const CamposRomaneio r = camposRomaneio(f);
    EXPECT_EQ(r.tituloOrdem, c.titulo) << c.ordem;
    EXPECT_EQ(r.larguraOrdem, c.largura) << c.ordem;
  }
}

// Both A and M switch the warehouse on, but only M also shows colunaExpedir. Clearing the
// warehouse needs a local or empty place and a row in edit, and export changes remessa alone.
TEST(CamposRomaneio, ExportAndDispatchPlace) {
  struct Caso {
    const char* nome;
    std::function<void(FatosCamposRomaneio&)> muda;
    bool remessa, colunaExpedir, armazem, limpa;
  } casos[] = {
      {"local, edited", [](auto&) {}, false, false, false, true},
      {"local, not being edited", [](auto& f) { f.emEdicao = false; }, false, false, false, false},
      {"warehouse", [](auto& f) { f.localExpedicao = "A"; }, false, false, true, false},
      {"both", [](auto& f) { f.localExpedicao = "M"; }, false, true, true, false},
      {"nothing chosen counts as local", [](auto& f) { f.localExpedicao.clear(); }, false, false, false, true},
      {"export", [](auto& f) { f.exportacao = true; }, true, false, false, true},
  };
  for (const Caso& c : casos) {
    FatosCamposRomaneio f = aberto();
    c.muda(f);
    const CamposRomaneio r = camposRomaneio(f);
    EXPECT_EQ(r.remessa, c.remessa) << c.nome;
    EXPECT_EQ(r.expedicao.colunaExpedir, c.colunaExpedir) << c.nome;
    EXPECT_EQ(r.expedicao.armazem, c.armazem) << c.nome;
    EXPECT_EQ(r.expedicao.limpaArmazem, c.limpa) << c.nome;
  }
}

TEST(CamposRomaneio, ANewManifestsFreight) {
  ParametrosRomaneio p;
  EXPECT_EQ(FreteNovoRomaneio(p), "E") << "no parameters row";
  // Unlike the tables, one object is carried through the remaining checks, so their order matters:
  // the row stays present while only fretePadrao changes.
  p.existe = true;
  p.fretePadrao = "C";
  EXPECT_EQ(FreteNovoRomaneio(p), "E");
  p.fretePadrao = "F";
  EXPECT_EQ(FreteNovoRomaneio(p), "D");
  // An empty default in an existing row gives "D", the same as "F", whereas having no row at all
  // gave "E". Presence of the row has to be considered separately from its content.
  p.fretePadrao.clear();
  EXPECT_EQ(FreteNovoRomaneio(p), "D");
}

}  // namespace
