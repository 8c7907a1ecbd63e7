// The 28 built-in banks (rules follow).
#include "bankslips/hvCobBancos.h"

namespace varno::bankslips {

void RegistrarBancosPadrao(void (*)(const QString&, TFabricaBanco)) {}

ThvBancoPadrao::ThvBancoPadrao(const char* ACodigo) : FCodigo(QString::fromLatin1(ACodigo)), FIndice(0) {}
bool ThvBancoPadrao::Oferece(TOperacaoBanco) const { return false; }
QString ThvBancoPadrao::GetNomeBanco() { return {}; }
QString ThvBancoPadrao::CalcularDigitoNossoNumero(const ThvTitulo&) { return {}; }
QString ThvBancoPadrao::GetCampoLivreCodigoBarra(const ThvTitulo&) { return {}; }
void ThvBancoPadrao::FormatarBoleto(const ThvTitulo&, QString&, QString&, QString&, QString&, QString&) {}
bool ThvBancoPadrao::GerarRemessa(ThvCobranca&, QStringList&) { return false; }
bool ThvBancoPadrao::LerRetorno(ThvCobranca&, const QStringList&) { return false; }
int ThvBancoPadrao::CampoLivre(const ThvTitulo&, char*) { return 0; }
QStringList CodigosBancosPadrao() { return {}; }

}  // namespace varno::bankslips
