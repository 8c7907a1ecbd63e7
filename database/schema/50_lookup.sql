-- Postal-code and tax-registry lookups: the settings of the supplier's postal-code
-- service (address and the parts of its access token) and the purge path of the
-- registry cache. The cache table itself and the document manager's settings
-- (VARNO_NFE.PARAMETROS) are in the earlier files.
SET client_min_messages = warning;
SET ROLE "VARNO";

-- Postal-code service of the system's supplier. The host is a base address
-- ("https://cep.example.com.br[:port]"; a bare host is reached over https); the
-- token is MD5(prefix + DB name + company CNPJ digits + module + suffix), so the
-- three fixed parts are settings, not code.
ALTER TABLE varno.config_varno ADD COLUMN IF NOT EXISTS ws_cep_host           varchar(200);
ALTER TABLE varno.config_varno ADD COLUMN IF NOT EXISTS ws_cep_token_prefixo  varchar(2);
ALTER TABLE varno.config_varno ADD COLUMN IF NOT EXISTS ws_cep_token_modulo   varchar(1);
ALTER TABLE varno.config_varno ADD COLUMN IF NOT EXISTS ws_cep_token_sufixo   varchar(7);
COMMENT ON COLUMN varno.config_varno.ws_cep_host IS 'Base address of the postal-code SOAP service (scheme, host, port).';
COMMENT ON COLUMN varno.config_varno.ws_cep_token_prefixo IS 'Two-digit prefix of the postal-code service token.';
COMMENT ON COLUMN varno.config_varno.ws_cep_token_modulo IS 'One-digit module code of the postal-code service token.';
COMMENT ON COLUMN varno.config_varno.ws_cep_token_sufixo IS 'Seven-digit suffix of the postal-code service token.';

-- Each cache write purges the rows older than two days.
CREATE INDEX IF NOT EXISTS cache_cadastro_data_idx ON varno.cache_cadastro (data);

RESET ROLE;
