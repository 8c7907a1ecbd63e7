-- Indexes for the filters the screens write as the original wrote them.
-- The manifest list filters "TRUNC(R.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL" of one
-- company: an index on the truncated date serves it as written (the (company, date) index
-- cannot, since the filter is on an expression of the date).
SET client_min_messages = warning;
CREATE INDEX IF NOT EXISTS romaneio_empresa_dia ON varno_ven.romaneio (codigo_empresa, public.trunc(data));
