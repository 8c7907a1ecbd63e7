-- Indexes for the filters the screens write as the original wrote them.
-- The manifest list filters "TRUNC(R.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL" of one
-- company: an index on the truncated date serves it as written (the (company, date) index
-- cannot, since the filter is on an expression of the date).
SET client_min_messages = warning;
CREATE INDEX IF NOT EXISTS romaneio_empresa_dia ON varno_ven.romaneio (codigo_empresa, public.trunc(data));

-- The order list searches one company's orders by their issue day or by their invoicing day
-- (" AND PEDIDO.DATA_FATURAMENTO >= TRUNC(:DATA) AND PEDIDO.DATA_FATURAMENTO < TRUNC(:DATA_FINAL) + 1");
-- the issue day has its (company, date) index since the order table was made.
CREATE INDEX IF NOT EXISTS pedido_empresa_faturamento ON varno_ven.pedido (codigo_empresa, data_faturamento);

-- The assembly screen's re-deliveries start from the company's return bulletins.
CREATE INDEX IF NOT EXISTS boletim_ocorrencia_dev_empresa ON varno_ven.boletim_ocorrencia_dev (codigo_empresa, operacao);
CREATE INDEX IF NOT EXISTS boletim_ocorrencia_dev_pedido ON varno_ven.boletim_ocorrencia_dev (sequencial_pedido);

-- The manifest screens list the company's open orders ('A': on no manifest yet, or on another
-- one) and its orders on no manifest (day planning, sectors): a few hundred among the
-- company's hundreds of thousands of invoiced and cancelled ones.
CREATE INDEX IF NOT EXISTS pedido_empresa_aberto ON varno_ven.pedido (codigo_empresa, sequencial_romaneio)
  WHERE situacao = 'A';
CREATE INDEX IF NOT EXISTS pedido_empresa_sem_romaneio ON varno_ven.pedido (codigo_empresa)
  WHERE sequencial_romaneio IS NULL;
