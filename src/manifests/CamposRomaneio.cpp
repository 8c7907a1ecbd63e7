// Which of the manifest editor's fields are enabled, shown or bound where, from the manifest's state.
#include "manifests/CamposRomaneio.h"

namespace varno::manifests {

CamposExpedicao camposExpedicao(const QString& localExpedicao, bool emEdicao) {
  CamposExpedicao c;
  c.colunaExpedir = localExpedicao == QLatin1String("M");
  c.armazem = localExpedicao == QLatin1String("A") || localExpedicao == QLatin1String("M");
  c.limpaArmazem = !c.armazem && emEdicao;
  return c;
}

bool abaMonitoramentoVisivel(bool monitoramentoViagem, double transbordoCarga, double pedidosSemFaturar) {
  return monitoramentoViagem && transbordoCarga == 0 && pedidosSemFaturar == 0;
}

QString FreteNovoRomaneio(const ParametrosRomaneio& p) {
  return !p.existe || p.fretePadrao == QLatin1String("C") ? QStringLiteral("E") : QStringLiteral("D");
}

namespace {

// The release box follows the line of business: a meat packer ("FRIG") releases for expedition
// and counts the manifest as released for invoicing already.
void liberacao(const FatosCamposRomaneio& f, CamposRomaneio& c) {
  c.painelLiberacao = f.usaLiberacao;
  if (!f.usaLiberacao) return;
  if (f.ramoAtividade != QLatin1String("FRIG")) {
    c.legendaLiberacao = QStringLiteral("Liberar para o Faturamento");
    c.campoLiberacao = QStringLiteral("LIBERADO");
  } else {
    c.legendaLiberacao = QStringLiteral("Liberar para a Expedição");
    c.campoLiberacao = QStringLiteral("EXPEDIDO");
    c.marcaLiberado = f.emEdicao;
  }
}

// With children the box stays as the invoices of the children allow (and only while their
// change button is on); without, it is free and there is no child to change.
void transbordo(const FatosCamposRomaneio& f, CamposRomaneio& c) {
  c.abaTransbordo = f.possuiRomaneioTransbordo != 0;
  if (f.temFilhos) {
    c.chkTransbordo = f.alteraTransbordo > 0 && f.alteraTransbordoHabilitado;
  } else {
    c.chkTransbordo = true;
    c.alteraTransbordo = false;
  }
  // A manifest with children of its own cannot have a master.
  c.romaneioMestre = f.possuiRomaneioTransbordo != 1;
}

void colunasCarga(const FatosCamposRomaneio& f, CamposRomaneio& c) {
  if (f.ordemCarregamento != 1) {
    c.tituloOrdem = QStringLiteral("Ordem Embarque");
    c.larguraOrdem = 70;
  } else {
    c.tituloOrdem = QStringLiteral("Ordem Carregamento");
    c.larguraOrdem = 100;
  }
  // A company that asks for the receiving hours wants them next to the redelivery mark.
  c.colunasEntregaAposReentrega = f.parametros.obrigaHorarioRecebimento == 1;
}

}  // namespace

CamposRomaneio camposRomaneio(const FatosCamposRomaneio& f) {
  CamposRomaneio c;
  c.tipoOperacao = f.multiCte;
  // An invoiced manifest is frozen: its dates, export mark and load stay as invoiced.
  c.editavel = !f.faturado;
  // A weighing brings the plate and its state.
  c.placa = !f.pesagem;
  c.remessa = f.exportacao;
  liberacao(f, c);
  c.lacre = f.ramoAtividade == QLatin1String("FRIG") || f.ramoAtividade == QLatin1String("SOAP");
  c.certificado = f.parametros.controleCsn;
  c.seloFiscal = f.parametros.seloFiscal;
  transbordo(f, c);
  c.abaMonitoramento = abaMonitoramentoVisivel(f.monitoramentoViagem, f.transbordoCarga, f.pedidosSemFaturar);
  c.versaoModalidade = f.versaoXmlNfe.isEmpty() ? 0 : f.versaoXmlNfe.left(1).toDouble();
  c.cancelamento = f.cancelado;
  colunasCarga(f, c);
  c.horarios = f.parametros.horaSaidaFaturamento == 1;
  c.expedicao = camposExpedicao(f.localExpedicao, f.emEdicao);
  return c;
}

}  // namespace varno::manifests
