-- The warehouse file of a manifest and its e-mail: the stored copy (bytes in the Windows
-- code page), the company's mail settings, the warehouse's address, the sender's e-mail
-- of the user's entity, the stock-reservation rows the file reads; the traceability
-- chain of the carcass entries. Columns other files may add too are IF NOT EXISTS.
SET client_min_messages = warning;
SET ROLE "VARNO";

-- The stored copy holds bytes of the Windows code page, not text of the database's.
DO $$
BEGIN
  IF (SELECT data_type FROM information_schema.columns
       WHERE table_schema = 'varno_ven' AND table_name = 'romaneio' AND column_name = 'arquivo_gerado') <> 'bytea' THEN
    ALTER TABLE varno_ven.romaneio ALTER COLUMN arquivo_gerado TYPE bytea USING convert_to(arquivo_gerado, 'UTF8');
  END IF;
END $$;

-- Mail settings of a company (tab "Parâmetros Internet" of the company register).
ALTER TABLE varno_fis.empresa ADD COLUMN IF NOT EXISTS smtp                          varchar(200);
ALTER TABLE varno_fis.empresa ADD COLUMN IF NOT EXISTS pop3                          numeric(5);
ALTER TABLE varno_fis.empresa ADD COLUMN IF NOT EXISTS porta                         numeric(5);
ALTER TABLE varno_fis.empresa ADD COLUMN IF NOT EXISTS mail_faturamento_saida        varchar(200);
ALTER TABLE varno_fis.empresa ADD COLUMN IF NOT EXISTS senha_faturamento             varchar(100);
ALTER TABLE varno_fis.empresa ADD COLUMN IF NOT EXISTS utiliza_autenticacao_servidor numeric(1) DEFAULT 0;
ALTER TABLE varno_fis.empresa ADD COLUMN IF NOT EXISTS possui_conexao_segura_ssl     numeric(1) DEFAULT 0;

ALTER TABLE varno_ven.armazem_exportacao ADD COLUMN IF NOT EXISTS e_mail varchar(200);

-- E-mails of an entity by type ('TA': the address a user sends from).
CREATE TABLE IF NOT EXISTS varno_ven.entidade_email (
  id_entidade_email numeric(10) PRIMARY KEY,
  id_entidade       numeric(10) NOT NULL,
  tipo              varchar(2),
  e_mail            varchar(200)
);
ALTER TABLE varno_rh.funcionario ADD COLUMN IF NOT EXISTS id_entidade numeric(10);

-- What the file reads of the products and items.
ALTER TABLE varno_ven.produto ADD COLUMN IF NOT EXISTS codigo_unidade_medida varchar(3);
ALTER TABLE varno_ven.produto ADD COLUMN IF NOT EXISTS tipo_classificacao    varchar(5);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS tipo_unidade_medida varchar(2);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_expedido numeric(12,3) DEFAULT 0;
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_peso     numeric(12,3);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS peso_medio_estoque  numeric(12,4);

-- Stock reserved for an order item (box or pallet reservation).
CREATE TABLE IF NOT EXISTS varno_ven.estoque_reservado (
  id_estoque_reservado   numeric(12) PRIMARY KEY,
  sequencial_item_pedido numeric(10) NOT NULL
);
ALTER TABLE varno_ven.estoque_reservado ADD COLUMN IF NOT EXISTS quantidade_reservada      numeric(12,3);
ALTER TABLE varno_ven.estoque_reservado ADD COLUMN IF NOT EXISTS quantidade_reservada_peso numeric(12,3);
CREATE INDEX IF NOT EXISTS estoque_reservado_item_idx ON varno_ven.estoque_reservado (sequencial_item_pedido);

RESET ROLE;

GRANT SELECT, INSERT, UPDATE, DELETE ON varno_ven.entidade_email, varno_ven.estoque_reservado TO "VARNO_USER";
