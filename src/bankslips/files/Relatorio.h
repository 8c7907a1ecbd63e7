#pragma once
// The collection's text report (ThvCobranca::GerarRelatorio) and its texts.

#include <QString>

#include "bankslips/hvCobranca.h"

namespace varno::bankslips {

// The report's text of an occurrence.
QString TextoOcorrencia(TTipoOcorrencia AOcorrencia);

}  // namespace varno::bankslips
