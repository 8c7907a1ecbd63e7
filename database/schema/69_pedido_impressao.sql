-- Order printout: the tax rates its item lines show (ICMS of the product's tax group for the
-- order's category and destination, IPI of the product's fiscal classification when the
-- configuration recovers IPI and the company incurs it).
SET client_min_messages = warning;
SET ROLE "VARNO";

ALTER TABLE varno_ven.item_grupo_icms ADD COLUMN IF NOT EXISTS aliquota_icms numeric(7,4);

CREATE TABLE IF NOT EXISTS varno_mat.classificacao_fiscal (
  codigo_classificacao_fiscal varchar(20) PRIMARY KEY,
  descricao                   varchar(200),
  aliquota_ipi                numeric(7,4) DEFAULT 0
);
ALTER TABLE varno_ven.produto ADD COLUMN IF NOT EXISTS codigo_classificacao_fiscal varchar(20);
ALTER TABLE varno.config_varno ADD COLUMN IF NOT EXISTS recupera_ipi numeric(1) DEFAULT 0;
ALTER TABLE varno_fis.empresa ADD COLUMN IF NOT EXISTS incide_ipi numeric(1) DEFAULT 0;

RESET ROLE;

GRANT SELECT ON varno_mat.classificacao_fiscal TO "VARNO_USER";
