#!/usr/bin/env python3
"""Writes the content of the installation tables CODABENS, STATUS, TABPAIS
and HELPATXT as text records, one file per table, in code page 860.

This script is the source of that content; the *.records.txt files beside it
are its output and are regenerated with

    python3 store/install/make_install.py            # writes the files
    python3 store/install/make_install.py --check    # fails when they differ

Record format (the one the table tools read and write): one record per line,
fields separated by "|": the record number, the deletion mark (a blank), then
each field in file order. Text fields at their full width with trailing
blanks; numbers without leading blanks and with all the field's decimals;
a memo field as its whole text, whose lines are separated by LF, so a memo
record spans several lines of the file. No field may hold "|".

Layouts (field, type, width, decimals), in file order, as store/tables.cpp
gives them (store_test's InstallationScripts fails when LAYOUTS differs):
    CODABENS  CODBEM N 2,0   DESCBENS C 60
    STATUS    COD    N 2,0   DESCRICAO C 13
    TABPAIS   CODPAIS C 3    NOMPAIS C 40
    HELPATXT  NOME   C 10    TEXTO M (memo, HELPATXT.DBT)
"""

import os
import sys
import textwrap

HERE = os.path.dirname(os.path.abspath(__file__))
ENCODING = "cp860"
HELP_WIDTH = 52  # text width of the help viewer

LAYOUTS = {
    "CODABENS": [("CODBEM", "N", 2, 0), ("DESCBENS", "C", 60, 0)],
    "STATUS": [("COD", "N", 2, 0), ("DESCRICAO", "C", 13, 0)],
    "TABPAIS": [("CODPAIS", "C", 3, 0), ("NOMPAIS", "C", 40, 0)],
    "HELPATXT": [("NOME", "C", 10, 0), ("TEXTO", "M", 10, 0)],
}

# ---------------------------------------------------------------------------
# STATUS: the stages of a declaration in an accounting office. Code 2 is the
# one a taxpayer gets when it is created without a status being chosen.
# Descriptions fit the 13 characters the lists show.

STATUS = [
    (1, "A INICIAR"),
    (2, "EM ANDAMENTO"),
    (3, "AGUARD. DOCS"),
    (4, "PENDÊNCIA"),
    (5, "DIGITADA"),
    (6, "CONFERIDA"),
    (7, "IMPRESSA"),
    (8, "TRANSMITIDA"),
    (9, "ENTREGUE"),
    (10, "RETIFICADORA"),
    (11, "MALHA FISCAL"),
    (12, "DISPENSADA"),
    (13, "ARQUIVADA"),
]

# ---------------------------------------------------------------------------
# CODABENS: kinds of assets of the rural activity ("Bens da Atividade Rural").
# 01 to 05 are the kinds named by the annex of the filing year; the others
# group the investments of the rural activity listed in Lei 8.023/1990,
# art. 6, par. 1 (RIR/1999, art. 62, par. 2), with 99 for anything else.

CODABENS = [
    (1, "Terra nua"),
    (2, "Culturas permanentes e florestais"),
    (3, "Pastagens cultivadas e melhoradas"),
    (4, "Construções e benfeitorias"),
    (5, "Máquinas e equipamentos"),
    (6, "Tratores e implementos agrícolas"),
    (7, "Veículos de carga e utilitários"),
    (8, "Animais de trabalho"),
    (9, "Animais de produção e reprodução"),
    (10, "Rebanho (cria, recria e engorda)"),
    (11, "Estradas, açudes, barragens e represas"),
    (12, "Instalações de energia elétrica e comunicação"),
    (99, "Outros bens da atividade rural"),
]

# ---------------------------------------------------------------------------
# TABPAIS: countries of the Brazilian country table. The income-tax return
# uses the code without its check digit: the Central Bank / Siscomex code
# 2496 (Estados Unidos) is 249 here. Each code is written below with its
# check digit so that a mistyped code fails the check in country_rows().

COUNTRIES = [
    ("0132", "Afeganistão"),
    ("0175", "Albânia"),
    ("0230", "Alemanha"),
    ("0310", "Burkina Faso"),
    ("0370", "Andorra"),
    ("0400", "Angola"),
    ("0418", "Anguilla"),
    ("0420", "Antártica"),
    ("0434", "Antígua e Barbuda"),
    ("0477", "Antilhas Holandesas"),
    ("0531", "Arábia Saudita"),
    ("0590", "Argélia"),
    ("0639", "Argentina"),
    ("0647", "Armênia"),
    ("0655", "Aruba"),
    ("0698", "Austrália"),
    ("0728", "Áustria"),
    ("0736", "Azerbaijão"),
    ("0779", "Bahamas"),
    ("0809", "Bahrein"),
    ("0817", "Bangladesh"),
    ("0833", "Barbados"),
    ("0850", "Belarus"),
    ("0876", "Bélgica"),
    ("0884", "Belize"),
    ("0906", "Bermudas"),
    ("0930", "Mianmar (Birmânia)"),
    ("0973", "Bolívia"),
    ("0981", "Bósnia-Herzegovina"),
    ("1015", "Botsuana"),
    ("1023", "Bouvet, Ilha"),
    ("1058", "Brasil"),
    ("1082", "Brunei"),
    ("1112", "Bulgária"),
    ("1155", "Burundi"),
    ("1198", "Butão"),
    ("1279", "Cabo Verde"),
    ("1376", "Cayman, Ilhas"),
    ("1414", "Camboja"),
    ("1457", "Camarões"),
    ("1490", "Canadá"),
    ("1511", "Canárias, Ilhas"),
    ("1538", "Cazaquistão"),
    ("1546", "Catar"),
    ("1589", "Chile"),
    ("1600", "China"),
    ("1619", "Formosa (Taiwan)"),
    ("1635", "Chipre"),
    ("1651", "Cocos (Keeling), Ilhas"),
    ("1694", "Colômbia"),
    ("1732", "Comores"),
    ("1775", "Congo"),
    ("1830", "Cook, Ilhas"),
    ("1872", "Coreia do Norte"),
    ("1902", "Coreia do Sul"),
    ("1937", "Costa do Marfim"),
    ("1953", "Croácia"),
    ("1961", "Costa Rica"),
    ("1988", "Kuwait"),
    ("1996", "Cuba"),
    ("2291", "Benin"),
    ("2321", "Dinamarca"),
    ("2356", "Dominica"),
    ("2399", "Equador"),
    ("2402", "Egito"),
    ("2437", "Eritreia"),
    ("2445", "Emirados Árabes Unidos"),
    ("2453", "Espanha"),
    ("2461", "Eslovênia"),
    ("2470", "Eslováquia"),
    ("2496", "Estados Unidos"),
    ("2518", "Estônia"),
    ("2534", "Etiópia"),
    ("2550", "Falkland (Ilhas Malvinas)"),
    ("2593", "Feroe, Ilhas"),
    ("2674", "Filipinas"),
    ("2712", "Finlândia"),
    ("2755", "França"),
    ("2810", "Gabão"),
    ("2852", "Gâmbia"),
    ("2895", "Gana"),
    ("2917", "Geórgia"),
    ("2925", "Geórgia do Sul e Sandwich do Sul, Ilhas"),
    ("2933", "Gibraltar"),
    ("2976", "Granada"),
    ("3018", "Grécia"),
    ("3050", "Groenlândia"),
    ("3093", "Guadalupe"),
    ("3131", "Guam"),
    ("3174", "Guatemala"),
    ("3212", "Guernsey, Ilha do Canal"),
    ("3255", "Guiana Francesa"),
    ("3298", "Guiné"),
    ("3310", "Guiné Equatorial"),
    ("3344", "Guiné-Bissau"),
    ("3379", "Guiana"),
    ("3417", "Haiti"),
    ("3433", "Heard e McDonald, Ilhas"),
    ("3450", "Honduras"),
    ("3514", "Hong Kong"),
    ("3557", "Hungria"),
    ("3573", "Iêmen"),
    ("3595", "Man, Ilha de"),
    ("3611", "Índia"),
    ("3654", "Indonésia"),
    ("3697", "Iraque"),
    ("3727", "Irã"),
    ("3751", "Irlanda"),
    ("3794", "Islândia"),
    ("3832", "Israel"),
    ("3867", "Itália"),
    ("3913", "Jamaica"),
    ("3930", "Jersey, Ilha do Canal"),
    ("3964", "Johnston, Ilhas"),
    ("3999", "Japão"),
    ("4030", "Jordânia"),
    ("4111", "Kiribati"),
    ("4200", "Laos"),
    ("4235", "Lebuan, Ilhas"),
    ("4260", "Lesoto"),
    ("4278", "Letônia"),
    ("4316", "Líbano"),
    ("4340", "Libéria"),
    ("4383", "Líbia"),
    ("4405", "Liechtenstein"),
    ("4421", "Lituânia"),
    ("4456", "Luxemburgo"),
    ("4472", "Macau"),
    ("4499", "Macedônia"),
    ("4502", "Madagascar"),
    ("4525", "Madeira, Ilha da"),
    ("4553", "Malásia"),
    ("4588", "Malavi"),
    ("4618", "Maldivas"),
    ("4642", "Mali"),
    ("4677", "Malta"),
    ("4723", "Marianas do Norte, Ilhas"),
    ("4740", "Marrocos"),
    ("4766", "Marshall, Ilhas"),
    ("4774", "Martinica"),
    ("4855", "Maurício"),
    ("4880", "Mauritânia"),
    ("4898", "Mayotte"),
    ("4901", "Midway, Ilhas"),
    ("4936", "México"),
    ("4944", "Moldávia"),
    ("4952", "Mônaco"),
    ("4979", "Mongólia"),
    ("4985", "Montenegro"),
    ("4995", "Micronésia"),
    ("5010", "Montserrat"),
    ("5053", "Moçambique"),
    ("5070", "Namíbia"),
    ("5088", "Nauru"),
    ("5118", "Christmas, Ilha (Navidad)"),
    ("5177", "Nepal"),
    ("5215", "Nicarágua"),
    ("5258", "Níger"),
    ("5282", "Nigéria"),
    ("5312", "Niue, Ilha"),
    ("5355", "Norfolk, Ilha"),
    ("5380", "Noruega"),
    ("5428", "Nova Caledônia"),
    ("5452", "Papua Nova Guiné"),
    ("5487", "Nova Zelândia"),
    ("5517", "Vanuatu"),
    ("5568", "Omã"),
    ("5665", "Pacífico, Ilhas do (possessão dos EUA)"),
    ("5738", "Países Baixos (Holanda)"),
    ("5754", "Palau"),
    ("5762", "Paquistão"),
    ("5800", "Panamá"),
    ("5860", "Paraguai"),
    ("5894", "Peru"),
    ("5932", "Pitcairn, Ilha"),
    ("5991", "Polinésia Francesa"),
    ("6033", "Polônia"),
    ("6076", "Portugal"),
    ("6114", "Porto Rico"),
    ("6238", "Quênia"),
    ("6254", "Quirguistão"),
    ("6289", "Reino Unido"),
    ("6408", "República Centro-Africana"),
    ("6475", "República Dominicana"),
    ("6602", "Reunião, Ilha"),
    ("6653", "Zimbábue"),
    ("6700", "Romênia"),
    ("6750", "Ruanda"),
    ("6769", "Rússia"),
    ("6777", "Salomão, Ilhas"),
    ("6858", "Saara Ocidental"),
    ("6874", "El Salvador"),
    ("6904", "Samoa"),
    ("6912", "Samoa Americana"),
    ("6955", "São Cristóvão e Névis"),
    ("6971", "San Marino"),
    ("7005", "São Pedro e Miquelon"),
    ("7056", "São Vicente e Granadinas"),
    ("7102", "Santa Helena"),
    ("7153", "Santa Lúcia"),
    ("7200", "São Tomé e Príncipe"),
    ("7285", "Senegal"),
    ("7315", "Seychelles"),
    ("7358", "Serra Leoa"),
    ("7370", "Sérvia"),
    ("7412", "Cingapura"),
    ("7447", "Síria"),
    ("7480", "Somália"),
    ("7501", "Sri Lanka"),
    ("7544", "Suazilândia"),
    ("7552", "Svalbard e Jan Mayen"),
    ("7560", "África do Sul"),
    ("7595", "Sudão"),
    ("7641", "Suécia"),
    ("7676", "Suíça"),
    ("7706", "Suriname"),
    ("7722", "Tadjiquistão"),
    ("7765", "Tailândia"),
    ("7803", "Tanzânia"),
    ("7811", "Terras Austrais e Antárticas Francesas"),
    ("7820", "Território Britânico do Oceano Índico"),
    ("7838", "Djibuti"),
    ("7889", "Chade"),
    ("7919", "República Tcheca"),
    ("7951", "Timor Leste"),
    ("8001", "Togo"),
    ("8052", "Toquelau, Ilhas"),
    ("8109", "Tonga"),
    ("8150", "Trinidad e Tobago"),
    ("8206", "Tunísia"),
    ("8230", "Turcas e Caicos, Ilhas"),
    ("8249", "Turcomenistão"),
    ("8273", "Turquia"),
    ("8281", "Tuvalu"),
    ("8311", "Ucrânia"),
    ("8338", "Uganda"),
    ("8451", "Uruguai"),
    ("8478", "Uzbequistão"),
    ("8486", "Vaticano"),
    ("8508", "Venezuela"),
    ("8583", "Vietnã"),
    ("8630", "Virgens, Ilhas (Britânicas)"),
    ("8664", "Virgens, Ilhas (EUA)"),
    ("8702", "Fiji"),
    ("8737", "Wake, Ilha"),
    ("8753", "Wallis e Futuna, Ilhas"),
    ("8885", "Congo, República Democrática do"),
    ("8907", "Zâmbia"),
]


def country_check_digit(code3):
    """Check digit of the Brazilian country table: weights 4, 3, 2 on the
    three digits, modulo 11; a result of 10 or 11 becomes 0."""
    total = sum(int(d) * w for d, w in zip(code3, (4, 3, 2)))
    digit = 11 - total % 11
    return 0 if digit >= 10 else digit


# Codes of the country table that were assigned without a valid check digit;
# they are kept as the table gives them.
CHECK_DIGIT_EXCEPTIONS = {"0420", "3595", "4525", "4985", "7370"}


def country_rows():
    rows = []
    for full, name in COUNTRIES:
        if len(full) != 4 or not full.isdigit():
            raise ValueError(f"country code {full!r} must have four digits")
        code3 = full[:3]
        if (full not in CHECK_DIGIT_EXCEPTIONS
                and country_check_digit(code3) != int(full[3])):
            raise ValueError(f"country code {full} ({name}): wrong check digit")
        rows.append((code3, name))
    return rows


# ---------------------------------------------------------------------------
# HELPATXT: help texts, keyed by "GERAL", "FUNCOES", "TELA01" ... "TELA07"
# and the name of each entry field or list column. The sources below are
# wrapped at the viewer's 52 columns by wrap_text().


def wrap_text(source):
    """Wraps a help text at the viewer's width. Blocks are separated by blank
    lines. Inside a block, a line that starts with "- " or holds two blanks
    in a row (a key or code followed by its text: "F1  lista") starts a new
    item; any other line continues the item before it, so prose is
    reflowed while lists keep one item per line with a hanging indent."""
    lines = []
    for block in textwrap.dedent(source).strip("\n").split("\n\n"):
        items = []
        for line in block.split("\n"):
            starts_item = (not items or line.startswith("- ")
                           or ("  " in line.strip() and not line.startswith(" ")))
            if starts_item:
                items.append(line.rstrip())
            else:
                items[-1] += " " + line.strip()
        for item in items:
            wrapped = textwrap.wrap(
                item,
                width=HELP_WIDTH,
                subsequent_indent=" " * hanging_indent(item),
                break_long_words=False,
                break_on_hyphens=False,
            )
            lines.extend(wrapped or [""])
        lines.append("")
    while lines and lines[-1] == "":
        lines.pop()
    return "\n".join(lines)


def hanging_indent(item):
    if item.startswith("- "):
        return 2
    gap = item.find("  ")
    if 0 < gap < 24:
        return gap + 2
    return 0


# Herd species: field code, row caption, words used inside the texts.
SPECIES = [
    ("B", "Bovinos e Bufalinos", "bovinos e bufalinos"),
    ("S", "Suínos", "suínos"),
    ("C", "Caprinos e Ovinos", "caprinos e ovinos"),
    ("A", "Asininos, Equinos e Muares", "asininos, equinos e muares"),
    ("V1", "Outros", "animais de outras espécies"),
]

HERD_COLUMNS = {
    "1": ("ESTOQUE INICIAL", """
        Quantidade de cabeças de {especie} existentes em
        01/01/2008, igual ao estoque final informado na
        declaração do ano anterior.

        Informe só o número de animais, sem valores: os do
        contribuinte, inclusive os que estão com terceiros por
        contrato, mas não os de terceiros em seu poder.
        """),
    "2": ("COMPRAS NO ANO", """
        Quantidade de cabeças de {especie} adquiridas em
        2008, inclusive as recebidas por meação, doação ou
        herança.

        O valor pago por elas é despesa (investimento) e vai
        para o livro caixa ou para o quadro de receitas e
        despesas; aqui entra só o número de animais.
        """),
    "3": ("NASCIDOS NO ANO", """
        Quantidade de cabeças de {especie} nascidas em 2008.
        """),
    "4": ("CONSUMO E PERDAS", """
        Quantidade de cabeças de {especie} consumidas pelo
        contribuinte e sua família, mortas, perdidas, doadas
        ou roubadas em 2008.

        O programa não aceita um número que deixe o estoque
        final negativo: confira o estoque inicial, as compras
        e os nascimentos.
        """),
    "5": ("VENDAS NO ANO", """
        Quantidade de cabeças de {especie} vendidas em 2008,
        inclusive as entregues por meação, doação ou herança.
        O valor recebido na venda é receita da atividade
        rural.

        O estoque final (inicial + compras + nascidos -
        consumo e perdas - vendas) é calculado pelo programa e
        não pode ficar negativo.
        """),
}


def help_texts():
    """Returns (key, text) pairs in the order they are stored."""
    texts = []

    def add(key, source):
        texts.append((key, wrap_text(source)))

    add("GERAL", """
        ZEP2009 - Demonstrativo da Atividade Rural do
        Imposto de Renda Pessoa Física, EXERCÍCIO 2009,
        ANO-CALENDÁRIO 2008.

        Cada contribuinte, identificado pelo CPF, pode ter duas
        declarações: uma da atividade rural no Brasil e outra
        da atividade rural no exterior. Escolha no menu
        Declaração: Atividade no Brasil (Alt+B) ou Atividade
        no Exterior (Alt+E) e informe o CPF.

        A declaração tem sete telas: (1) identificação e
        imóveis explorados, (2) receitas e despesas mês a mês
        (só no Brasil), (3) apuração do resultado tributável,
        (4) movimentação do rebanho, (5) bens da atividade
        rural, (6) dívidas vinculadas à atividade rural e (7)
        anotações. Tab avança e Shift+Tab volta uma tela; F1 a
        F7 vão direto à tela; Alt+I abre o índice.

        O resultado da atividade rural é apurado pelo regime
        de caixa: receitas efetivamente recebidas menos
        despesas de custeio e investimentos efetivamente pagos
        no ano, comprovados por documentos e escriturados no
        livro caixa. Com receita bruta anual de até
        R$ 56.000,00 a escrituração pode ser substituída pela
        guarda dos documentos.

        Está obrigado a declarar quem obteve em 2008 receita
        bruta da atividade rural acima de R$ 82.368,60, quem
        pretende compensar prejuízos de anos anteriores ou do
        próprio ano, entre outros casos da legislação.

        Os resultados calculados são levados à declaração do
        QX2009 quando a declaração é salva.

        Esc encerra a declaração: Sim salva tudo, Não volta
        à declaração e Ignore descarta as alterações.
        """)

    add("FUNCOES", """
        TECLAS DO MENU PRINCIPAL

        Alt+L  Declaração     Alt+P  Opções
        Alt+S  Seleção        Alt+I  Impressão
        Alt+K  Backup         Alt+R  Sair (pergunta antes)
        Alt+B  Atividade no Brasil
        Alt+E  Atividade no Exterior
        Alt+T  Terminar: sai e reorganiza os dados

        NA PERGUNTA DO CPF

        F1  lista dos contribuintes
        F2  lista por nome      F3  lista por status
        F4  recupera a última declaração interrompida
        F7  pastas onde procurar contribuintes
        F11  anotações do contribuinte
        PgDn/PgUp  próximo / anterior contribuinte

        CPF em branco e Enter: procura pelo nome.

        DURANTE A DECLARAÇÃO

        Tab / Shift+Tab  próxima / tela anterior
        F1 a F7  vai para a tela 1 a 7
        Esc  encerra a declaração (Sim/Não/Ignore)
        Alt+I  índice das telas   Alt+H  help
        F12  help do campo onde está o cursor
        Alt+U  conversão de dólar para reais
        Alt+S  calculadora (o resultado vai para o campo)
        Alt+T  liga/desliga o contador de tempo
        Alt+W  salva a declaração agora

        NAS LISTAS (imóveis, bens, dívidas, caixa, notas)

        Enter ou digitar  edita a célula
        Ins  insere uma linha após o item (bens/dívidas)
        Del  exclui a linha (pede confirmação)
        Ctrl+PgUp / Ctrl+PgDn  primeira / última linha
        Ctrl+Setas  rola as colunas
        Alt+M  copia a célula    Alt+C  cola na célula
        Alt+V  cria linha nova com o valor copiado
        Alt+L  insere várias linhas (bens/dívidas)
        Alt+R  renumera os itens (bens/dívidas)
        Alt+J  acrescenta o texto copiado à descrição
        Ctrl+Enter  guarda a linha como repetitiva
        Alt+F5  tabela de descrições repetitivas

        NO LIVRO CAIXA

        Alt+F2  tabela de lançamentos repetitivos
        Alt+O  ordena pela coluna do cursor
        Alt++  acrescenta a coluna à ordem atual
        Alt+2 / Alt+3  início / fim do subtotal

        NA TELA 2

        Alt+A  alterna Só Totais / Livro Caixa
        Alt+M / Alt+C  copia / cola o valor do mês

        NO HELP

        Setas, PgUp, PgDn  rolam o texto; Esc sai.
        """)

    add("TELA01", """
        TELA 1 - IDENTIFICAÇÃO E IMÓVEIS EXPLORADOS

        Confira o nome do contribuinte e informe o status da
        declaração (situação do trabalho no escritório, ver
        Opções / Cadastro Status). Enter ou PgDn passa para a
        lista de imóveis.

        Relacione cada imóvel rural explorado em 2008, próprio
        ou de terceiros, com o código da atividade, a
        participação do contribuinte, a condição de
        exploração, o nome, a localização, a área em hectares
        e o número do imóvel na Receita Federal (NIRF).

        A ordem da lista numera os imóveis: o número que o
        livro caixa usa (coluna Nº Imov) é a posição do imóvel
        nesta lista. Excluir um imóvel muda a numeração dos
        seguintes.

        No exterior, informe também o país, a receita e a
        despesa na moeda do país e quanto dessa moeda vale um
        dólar; o resultado em US$ e a opção de 20% são
        calculados e totalizados no rodapé.
        """)

    add("TELA02", """
        TELA 2 - RECEITAS E DESPESAS (só no Brasil)

        Informe, mês a mês, a receita bruta recebida e as
        despesas de custeio e investimentos pagas em 2008, em
        reais. A soma dá as linhas 01 e 02 da apuração.

        Dois modos (Alt+A alterna):
        - Só Totais: digite o total de cada mês.
        - L. Caixa: os totais vêm do livro caixa; Enter na
          coluna de receitas ou de despesas abre os
          lançamentos do tipo correspondente.

        Um * ao lado do mês indica despesa maior que a
        receita naquele mês.

        Receita bruta: vendas de produtos e subprodutos da
        atividade rural; venda de tratores, máquinas,
        equipamentos, utilitários e benfeitorias usados na
        atividade (a venda da terra nua não entra); sobras
        líquidas de
        cooperativas; auxílios e subvenções de órgãos
        públicos; diferença recebida no fechamento de
        operação por variação de preço; produtos entregues em
        permuta, dação em pagamento ou integralização de
        capital; adiantamentos de anos anteriores por produtos
        entregues em 2008, no mês da entrega. Aluguel ou
        arrendamento de terra, pasto ou máquinas e serviços
        de preparo da terra ou transporte para terceiros não
        são receita rural.

        Despesas: custeio (salários e encargos, insumos,
        corretivos, fertilizantes, defensivos, rações,
        vacinas, combustíveis, arrendamento pago, impostos
        exceto o de renda) e investimentos (benfeitorias,
        açudes, pastagens, cercas, tratores, implementos,
        veículos de carga, utilitários, reprodutores,
        matrizes, rebanho de cria e engorda). A compra de
        terra nua não é despesa.

        Compra a prazo: despesa no mês de cada parcela. Bem
        comprado com financiamento rural: no mês do pagamento
        do bem, não do empréstimo. Juros de financiamento da
        atividade: no mês do pagamento.
        """)

    add("TELA03", """
        TELA 3 - APURAÇÃO DO RESULTADO TRIBUTÁVEL

        01 Receita bruta total e 02 despesas de custeio e
        investimentos vêm da tela 2 (no exterior, a linha 02
        traz o resultado em US$ dos imóveis da tela 1,
        convertido em reais na linha 03 pelo dólar
        configurado).

        03  Resultado I = receita - despesas.
        04  Prejuízo de exercícios anteriores a compensar.
        05  Resultado após a compensação = 03 - 04.
        06  Opção pelo arbitramento: com S, 20% da receita
            bruta; com N, igual à linha 05.
        07  Resultado tributável: o menor entre 05 e 06.
        08  Prejuízo a compensar no ano seguinte (linha 07
            negativa, declaração completa).
        09  Receita recebida em 2008 por venda para
            entrega futura.
        10  Adiantamentos até 2007 de produtos entregues
            em 2008.
        Q6  Resultado não tributável: linha 03 + 09 - 10 -
            07 - 08, nunca negativo.

        Resultado tributável positivo vai para os rendimentos
        tributáveis da declaração; o não tributável para os
        isentos. Alt+U converte valores em dólar.
        """)

    add("TELA04", """
        TELA 4 - MOVIMENTAÇÃO DO REBANHO

        Informe só quantidades de cabeças, sem valores, para
        cada espécie: estoque inicial em 01/01/2008, compras,
        nascidos, consumo e perdas e vendas em 2008.

        O estoque final é calculado: inicial + compras +
        nascidos - consumo e perdas - vendas. Um número que
        deixe o estoque final negativo é recusado com aviso.

        Informe os animais do contribuinte, inclusive os que
        estão com terceiros por contrato, mas não os de
        terceiros que estão em seu poder.

        Compra e venda de gado bovino que fica com o
        contribuinte menos de 52 dias em confinamento, ou 138
        dias nos demais casos, não é atividade rural.

        PgDn ou Tab vai para os bens; PgUp volta à apuração.
        """)

    add("TELA05", """
        TELA 5 - BENS DA ATIVIDADE RURAL

        Relacione os bens usados na atividade rural: terra
        nua, culturas permanentes, pastagens, construções e
        benfeitorias, máquinas, equipamentos, veículos e
        animais, com o código, a discriminação (com datas de
        aquisição e de venda) e o valor em reais.

        No Brasil a coluna St diz o que houve com o bem em
        2008: 0 inalterado, 1 alienação à vista, 2 aquisição à
        vista, 3 alienação a prazo, 4 aquisição a prazo. Com o
        livro caixa ligado, o programa oferece lançar a venda
        ou a compra no livro caixa. No exterior, informe o
        país em vez da situação.

        Ins insere uma linha, Alt+R renumera os itens, Alt+F5
        abre as descrições repetitivas e Ctrl+Enter guarda a
        linha atual entre elas.
        """)

    add("TELA06", """
        TELA 6 - DÍVIDAS VINCULADAS À ATIVIDADE RURAL

        Relacione os empréstimos e financiamentos contraídos
        para a atividade rural (custeio, investimento,
        comercialização), com o credor e as condições na
        discriminação.

        Colunas:
        - Até 2007: saldo das dívidas contraídas até 2007.
        - Em 2008: valor das dívidas contraídas em 2008.
        - Pago em 2008: quanto foi pago no ano.

        Os totais aparecem no rodapé; os de 2008 (contraídas
        e pagas) são levados ao QX2009.
        Os bens comprados com financiamento rural são despesa
        no mês em que o bem é pago, não quando o empréstimo é
        pago.
        """)

    add("TELA07", """
        TELA 7 - ANOTAÇÕES

        Linhas livres para anotar o que for importante sobre
        esta declaração: documentos pendentes, contatos,
        combinações com o cliente, lembretes para o ano
        seguinte. As anotações não fazem parte da declaração
        entregue à Receita Federal.

        Podem ser impressas (Seleção: aNotações) e vistas na
        pergunta do CPF com F11.
        """)

    # Page 1: name and status.
    add("NOMECONTR", """
        NOME DO CONTRIBUINTE

        Nome completo do contribuinte, como consta no CPF. É
        gravado no cadastro e serve para a busca por nome e
        para a lista em ordem alfabética.
        """)

    status_lines = "\n".join(f"{code:02d}  {desc}" for code, desc in STATUS)
    add("ESTATUS", textwrap.dedent("""
        STATUS DA DECLARAÇÃO

        Código da situação do trabalho desta declaração no
        escritório. Não faz parte da declaração entregue. Um
        código que não existe abre a lista dos status.
        Os status são cadastrados em Opções / Cadastro Status.
        Instalados com o programa:
        """) + "\n" + status_lines)

    # Page 3.
    add("I4_04", """
        04 PREJUÍZO DE EXERCÍCIO ANTERIOR

        Saldo de prejuízo da atividade rural de anos
        anteriores ainda não compensado, igual à linha 08
        (prejuízo a compensar) da declaração do ano anterior.
        O prejuízo pode ser compensado com resultados positivos
        dos anos seguintes, sem limite de percentual, desde que
        o contribuinte mantenha a escrituração do livro caixa,
        mesmo quando dispensado dela.

        Não é possível informar quando a declaração for mantida
        simplificada: nela o prejuízo não é compensado.
        Brasil e exterior são apurados separadamente: prejuízo
        no exterior não compensa resultado no Brasil.
        """)

    add("OPTA", """
        06 OPÇÃO PELO ARBITRAMENTO (S/N)

        S  o resultado tributável é 20% da receita bruta
           total quando isso for menor que o resultado após
           a compensação (linha 05); só faz diferença com
           resultado positivo.
        N  o resultado tributável é a linha 05.

        A opção pelos 20% implica a perda do direito de
        compensar o saldo de prejuízos de anos anteriores.
        """)

    add("I5_09", """
        09 RECEITA DE VENDAS P/ENTREGA FUTURA

        Valores recebidos em 2008 como adiantamento por
        produtos que serão entregues só em 2009 ou depois.
        Não entram na receita bruta de 2008: serão receita no
        ano da entrega do produto. Entram no resultado não
        tributável (quadro 6).
        """)

    add("I5_10", """
        10 ADIANTAMENTOS ATÉ 2007 (ENTREGA EM 2008)

        Valores recebidos até 2007 por produtos entregues em
        2008 (linha 09 da declaração anterior). São receita de
        2008 e devem estar incluídos na receita bruta do ano;
        aqui são informados para serem descontados do
        resultado não tributável.
        """)

    add("REND_RURAL", """
        RECEITAS E DESPESAS DO MÊS

        Valor, em reais, recebido (coluna Receitas) ou pago
        (coluna Despesas) no mês. Em Só Totais digite o total;
        em L. Caixa o valor vem do livro caixa e Enter abre os
        lançamentos. Alt+U converte de dólar pelo câmbio do
        mês.
        """)

    # Page 4: herd, one text per field.
    for column, (title, source) in HERD_COLUMNS.items():
        for code, species, words in SPECIES:
            add(f"I7_{column}{code}",
                f"{title} - {species.upper()}\n\n"
                + textwrap.dedent(source).strip().format(
                    especie=words))

    # Properties (page 1 list).
    add("I2_07", """
        CÓDIGO DA ATIVIDADE (Cod)

        Digite o algarismo da atividade explorada no imóvel;
        o programa grava 10 + o algarismo:
        0  Agricultura - cultivo do solo
        1  Pecuária - criação e engorda de animais
        2  Extração e exploração vegetal e animal
        3  Apicultura, avicultura, cunicultura,
           piscicultura e outras culturas animais
        4  Cultura de pequenos animais
        5  Captura e venda in natura do pescado
        9  Outras

        Outro valor abre o menu das atividades.
        """)

    add("I2_04", """
        PARTICIPAÇÃO (% Part)

        Percentual do contribuinte na exploração do imóvel:
        100 para o único proprietário, posseiro ou
        arrendatário; a parte estipulada em contrato no
        condomínio ou na parceria; 50 para imóvel comum ao
        casal quando cada cônjuge declara a sua parte. Não
        pode passar de 100.

        O livro caixa aplica esse percentual aos lançamentos
        ligados ao imóvel.
        """)

    add("I2_05", """
        CONDIÇÃO DE EXPLORAÇÃO (Cond)

        1  Proprietário único ou posseiro
        2  Condômino
        3  Parceiro
        4  Arrendatário
        5  Propriedade em comum do casal
        6  Outros

        Outro valor abre o menu das condições.
        """)

    add("I2_01", """
        NOME DO IMÓVEL

        Nome da fazenda, sítio ou chácara explorada, como
        consta na escritura ou no cadastro do imóvel.
        """)

    add("I2_06", """
        LOCAL DO IMÓVEL

        Localização do imóvel: município e UF (no exterior,
        a cidade ou região), com o acesso se for útil.
        """)

    add("I2_02", """
        ÁREA (ha)

        Área total do imóvel explorado, em hectares
        (1 alqueire paulista = 2,42 ha; 1 alqueire mineiro =
        4,84 ha).
        """)

    add("I2_03", """
        NÚMERO DO IMÓVEL NA RECEITA FEDERAL (NIRF)

        Número do imóvel rural no cadastro da Receita Federal
        (CAFIR), com 8 algarismos, o mesmo da declaração do
        ITR. Só para imóveis no Brasil.
        """)

    add("CODPAIS", """
        PAÍS (atividade no exterior)

        Código do país onde fica o imóvel, pela tabela de
        países (ex.: 063 Argentina, 249 Estados Unidos, 586
        Paraguai, 845 Uruguai). Um código que não existe abre
        a lista dos países.
        """)

    add("RECEXT", """
        RECEITA NA MOEDA DO PAÍS

        Receita bruta recebida em 2008 na exploração do
        imóvel, na moeda do país onde fica. O programa a
        converte em dólares pela coluna Valor US$.
        """)

    add("DESEXT", """
        DESPESA NA MOEDA DO PAÍS

        Despesas de custeio e investimentos pagas em 2008 no
        imóvel, na moeda do país onde fica.
        """)

    add("VALUSE", """
        VALOR US$ - QUANTO DA MOEDA VALE UM DÓLAR

        Quantidade da moeda do país necessária para comprar
        um dólar dos Estados Unidos (cotação do país para o
        último dia do ano). Receita e despesa são divididas
        por este valor. Para imóvel nos Estados Unidos informe
        1,00.

        Os dólares são convertidos em reais pela cotação de
        compra do Banco Central do Brasil do último dia útil
        de 2008 (Opções / Valor do Dólar, padrão 2,3362).
        """)

    add("RESUS", """
        RESULTADO EM US$ (calculado)

        (Receita - despesa) na moeda do país, dividido pelo
        Valor US$. Não pode ser editado.
        """)

    add("OPC20US", """
        OPÇÃO 20% EM US$ (calculado)

        20% da receita bruta do imóvel convertida em dólares.
        Não pode ser editado.
        """)

    add("OPC20RS", """
        OPÇÃO 20% EM R$ (calculado)

        A opção de 20% em dólares convertida em reais pelo
        dólar configurado. É usada na linha 06 da apuração
        quando a opção é S. Não pode ser editado.
        """)

    # Assets and debts (pages 5 and 6).
    add("ITEM", """
        NÚMERO DO ITEM (It.)

        Número do bem ou da dívida, como aparece para o
        contribuinte. Deixe 0 em linhas de continuação. Alt+R
        renumera os itens seguintes a partir deste.
        """)

    code_lines = "\n".join(f"{code:02d}  {desc}" for code, desc in CODABENS)
    add("CODIGO", textwrap.dedent("""
        CÓDIGO DO BEM (Cd)

        Tipo do bem da atividade rural. Um código que não
        existe abre a lista. Códigos:
        """) + "\n" + code_lines)

    add("I8_1", """
        DISCRIMINAÇÃO DO BEM

        Descreva o bem: o que é, onde está, quantidade e
        características (área, marca, ano, número de
        cabeças), data e valor da aquisição ou da venda, de
        quem comprou ou para quem vendeu. A terra nua fica em
        item próprio, separada das benfeitorias e culturas:
        sua compra não é despesa e sua venda não é receita da
        atividade rural.

        Até 512 caracteres; Alt+J acrescenta o texto copiado
        com Alt+M.
        """)

    add("I8_2", """
        VALOR R$

        Valor do bem em reais, em 31/12/2008, pelo custo de
        aquisição, mesmo que a compra já tenha sido lançada
        como despesa (investimento) no mês do pagamento.
        Alt+U converte de dólar mês a mês.
        """)

    add("I8_4", """
        SITUAÇÃO DO BEM EM 2008 (St)

        0  Bem inalterado
        1  Alienação à vista
        2  Aquisição à vista
        3  Alienação a prazo
        4  Aquisição a prazo

        Com o livro caixa ligado, 1 a 4 oferecem o lançamento
        da receita (1 e 3) ou da despesa (2 e 4).
        """)

    add("I8_3", """
        PAÍS DO BEM (atividade no exterior)

        Código do país onde está o bem, pela tabela de países.
        Um código que não existe abre a lista dos países.
        """)

    add("I8_0", """
        LINHA

        Número que ordena a lista. Linhas novas recebem
        múltiplos de 10; Ins e Alt+L inserem entre elas. Mudar
        o número muda a linha de lugar.
        """)

    add("I9_0", """
        LINHA

        Número que ordena a lista. Linhas novas recebem
        múltiplos de 10; Ins e Alt+L inserem entre elas. Mudar
        o número muda a linha de lugar.
        """)

    add("I9_1", """
        DISCRIMINAÇÃO DA DÍVIDA

        Data da contratação, número do contrato, nome e
        CPF ou CNPJ do credor (banco, cooperativa, pessoa),
        natureza (custeio, investimento, comercialização) e
        valor contratado.
        """)

    add("I9_2", """
        ATÉ 2007

        Saldo devedor, em 31/12/2007, das dívidas da atividade
        rural contraídas até 2007.
        """)

    add("I9_3", """
        EM 2008

        Valor das dívidas da atividade rural contraídas em
        2008.
        """)

    add("I9_4", """
        PAGO EM 2008

        Valor pago em 2008 das dívidas vinculadas à atividade
        rural.
        """)

    # Notes.
    add("OBSERV", """
        NOTAS E OBSERVAÇÕES

        Uma linha de anotação livre, de até 60 caracteres.
        Não faz parte da declaração entregue.
        """)

    # Cash book.
    add("DT_LC", """
        DATA DO LANÇAMENTO

        Data em que a receita foi recebida ou a despesa foi
        paga (regime de caixa). O mês da data decide em que
        mês da tela 2 o valor entra. Lançamento sem data não é
        somado.
        """)

    add("DESCR", """
        DESCRIÇÃO DO LANÇAMENTO

        Histórico do lançamento: produto vendido ou despesa
        paga, com o número da nota fiscal ou do recibo. Alt+F2
        abre os lançamentos repetitivos; Ctrl+Enter guarda o
        atual entre eles.
        """)

    add("VALOR", """
        VALOR DO LANÇAMENTO

        Valor recebido ou pago, em reais. Quando o lançamento
        é de um imóvel, entra na tela 2 multiplicado pela
        participação do contribuinte nesse imóvel.
        """)

    add("NROIMO", """
        NÚMERO DO IMÓVEL (Nº Imov)

        Posição do imóvel na lista da tela 1 (1, 2, 3...).
        O valor entra com a participação do contribuinte
        naquele imóvel. 0, ou um número sem imóvel, entra
        por inteiro.
        """)

    add("TIPOCR", """
        TIPO (C/D)

        C para receita, D para despesa ou custeio.
        """)

    add("DESCRICAO", """
        DESCRIÇÃO

        Na tabela de descrições repetitivas (Alt+F5 nos bens
        e dívidas): texto que se repete em várias
        declarações. Ctrl+Enter copia a linha para a lista de
        bens ou de dívidas, antes da linha atual.

        No cadastro de status: nome do status, até 13
        caracteres, como aparece nas listas.
        """)

    add("COD", """
        CÓDIGO DO STATUS

        Número de 1 a 99 que identifica o status. Os
        contribuintes incluídos sem escolher status recebem o
        código 2; não o exclua. Mudar o código de um status
        não muda o dos contribuintes que já o usam.
        """)

    add("SELEC", """
        SEL. - PASTA ATUAL

        S na pasta onde o ZEP2009 grava e procura os
        contribuintes agora (pasta atual); N ou em branco nas
        outras. Na pergunta do CPF, um contribuinte que não
        está na pasta atual é procurado nas outras pastas da
        lista.
        """)

    add("DIRETOR", """
        DRIVE E DIRETÓRIO

        Caminho completo de uma pasta. Na lista de pastas do
        ZEP2009, uma pasta de dados de contribuintes: se não
        existir, é criada. Na lista do QX2009, uma pasta de
        declarações do QX2009, onde os resultados calculados
        são gravados ao salvar a declaração.
        """)

    return texts


# ---------------------------------------------------------------------------
# Output


def format_field(value, ftype, width, decimals):
    if ftype == "C":
        text = str(value)
        if len(text) > width:
            raise ValueError(f"{text!r} longer than {width}")
        return text.ljust(width)
    if ftype == "N":
        text = f"{value:.{decimals}f}" if decimals else str(int(value))
        if len(text) > width:
            raise ValueError(f"{value} does not fit N {width},{decimals}")
        return text
    if ftype == "M":
        return str(value)
    raise ValueError(f"unknown field type {ftype}")


def records_text(table, rows):
    layout = LAYOUTS[table]
    out = []
    for number, row in enumerate(rows, start=1):
        fields = []
        for value, (name, ftype, width, decimals) in zip(row, layout):
            text = format_field(value, ftype, width, decimals)
            if "|" in text or (ftype != "M" and "\n" in text):
                raise ValueError(f"{table}.{name}: {text!r} holds a separator")
            text.encode(ENCODING)  # raises when not representable
            fields.append(text)
        out.append("|".join([str(number), " "] + fields) + "\n")
    return "".join(out)


def check_unique(table, keys):
    seen = set()
    for key in keys:
        if key in seen:
            raise ValueError(f"{table}: duplicate key {key!r}")
        seen.add(key)


def build():
    statuses = sorted(STATUS)
    check_unique("STATUS", [c for c, _ in statuses])
    assets = sorted(CODABENS)
    check_unique("CODABENS", [c for c, _ in assets])
    countries = sorted(country_rows())
    check_unique("TABPAIS", [c for c, _ in countries])

    helps = []
    for key, text in help_texts():
        if key != key.upper() or len(key) > 10:
            raise ValueError(f"help key {key!r}")
        for line in text.split("\n"):
            if len(line) > HELP_WIDTH:
                raise ValueError(f"help {key}: line longer than {HELP_WIDTH}: {line!r}")
            if "\t" in line or line != line.rstrip():
                raise ValueError(f"help {key}: tab or trailing blank: {line!r}")
        helps.append((key, text))
    check_unique("HELPATXT", [k for k, _ in helps])

    return {
        "STATUS": records_text("STATUS", statuses),
        "CODABENS": records_text("CODABENS", assets),
        "TABPAIS": records_text("TABPAIS", countries),
        "HELPATXT": records_text("HELPATXT", helps),
    }


def main(argv):
    check = "--check" in argv[1:]
    outputs = build()
    stale = []
    for table, text in outputs.items():
        path = os.path.join(HERE, f"{table}.records.txt")
        data = text.encode(ENCODING)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(path)
            except FileNotFoundError:
                stale.append(path)
            continue
        with open(path, "wb") as f:
            f.write(data)
    if stale:
        for path in stale:
            print(f"out of date: {path}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
