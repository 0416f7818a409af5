#include "shell/commands.h"

#include "declaration/folder_lists.h"
#include "maintenance/folder_dialog.h"
#include "maintenance/menu_handlers.h"
#include "maintenance/taxpayer_changes.h"
#include "maintenance/transfer.h"
#include "shell/main_menu.h"

namespace zep {
namespace {

using runtime::keys::Key;

constexpr const char* kDeclaration = " Dec&laracao ";
constexpr const char* kOptions = "O&pcoes";
constexpr const char* kSelection = "&Selecao";
constexpr const char* kPrinting = "&Impressao";
constexpr const char* kBackup = "Bac&kup";
constexpr const char* kExit = "Sai&r";

const MenuCommand kCommands[] = {
    {.code = 11, .bar = kDeclaration, .caption = " Atividade no &Brasil ", .shortcut = Key::alt('B'),
     .description = "Contribuinte com atividade no Brasil - Criacao ou alteracao dos dados.",
     .handler = declaration_command, .activity = " "},
    {.code = 12, .bar = kDeclaration, .caption = " Atividade no &Exterior ", .shortcut = Key::alt('E'),
     .description = "Contribuinte com atividade no Exterior - Criacao ou alteracao dos dados.",
     .handler = declaration_command, .activity = "X"},
    {.code = 13, .bar = kDeclaration, .caption = " Diretorios &ZEP2009 ",
     .description = "Selecione diretorios onde se encontram os contribuintes do ZEP.",
     .handler = working_folders_command},
    {.code = 14, .bar = kDeclaration, .caption = " Diretorios &QX2009 ",
     .description = "Selecione diretorios onde se encontram os contribuintes do QX.",
     .handler = qx_folders_command},
    {.code = 15, .bar = kDeclaration, .caption = " E&xclusao ",
     .description = "Elimina um ou varios contribuinte(s) do banco de dados do ZEP.", .handler = deletion_command},
    {.code = 0, .bar = kDeclaration},
    {.code = 16, .bar = kDeclaration, .caption = " &Terminar", .shortcut = Key::alt('T'),
     .description = "Sai do programa e reorganiza os dados do diretorio atual", .handler = exit_command},

    {.code = 21, .bar = kOptions, .caption = "&Area de Trabalho",
     .description = "Seleciona drive e a pasta para guardar dados temporarios", .handler = temporary_folder_command, .opens_settings = true},
    {.code = 22, .bar = kOptions, .caption = "&Transferir Dados",
     .description = "Transfere a declaracao de uma pasta para outra", .handler = transfer_command, .opens_settings = true},
    {.code = 25, .bar = kOptions, .caption = "Mudar as &Cores",
     .description = "Seleciona as opcoes de ajustes nas cores e tonalidades do video", .handler = colours_command, .opens_settings = true},
    {.code = 26, .bar = kOptions, .caption = "&Gravar os dados",
     .description = "Quando e como o programa deve salvar os dados", .handler = save_mode_command, .opens_settings = true},
    {.code = 27, .bar = kOptions, .caption = "Ca&dastro Status",
     .description = "Cadastra ou altera a situacao da declaracao (status)", .handler = status_command, .opens_settings = true},
    {.code = 28, .bar = kOptions, .caption = "Reinde&xar Dados",
     .description = "Refaz os indices e reinicia o banco de dados", .handler = reindex_command, .opens_settings = true},
    {.code = 29, .bar = kOptions, .caption = "Mudar C&PF",
     .description = "Modifica ou altera o CPF da declaracao inteira", .handler = cpf_change_command, .opens_settings = true},
    {.code = 30, .bar = kOptions, .caption = "C&opia Declaracao",
     .description = "Copia uma declaracao ou parte dela para outra", .handler = partial_copy_command, .opens_settings = true},
    {.code = 31, .bar = kOptions, .caption = "&Exporta Arquivo",
     .description = "Exporta arquivos no formato TXT para uso em outros locais", .handler = export_command, .opens_settings = true},
    {.code = 32, .bar = kOptions, .caption = "Valor do &Dolar",
     .description = "Informa o valor de conversao do Dolar para atividade no exterior", .handler = dollar_command,
     .opens_settings = true},

    {.code = 41, .bar = kSelection, .description = "Selecione O QUE será impresso.",
     .handler = print_choice_command, .caption_source = selection_caption},
    {.code = 42, .bar = kSelection, .description = "Selecione o tipo de papel a ser utilizado.",
     .handler = print_choice_command, .caption_source = selection_caption},
    {.code = 43, .bar = kSelection, .description = "Selecione qual a página ou páginas a ser impressa(s).",
     .handler = print_choice_command, .caption_source = selection_caption},
    {.code = 44, .bar = kSelection, .description = "Escolha como selecionar o(s) contribuinte(s) para imprimir.",
     .handler = print_choice_command, .caption_source = selection_caption},
    {.code = 45, .bar = kSelection, .description = "Seleciona se atividade no Brasil ou no Exterior",
     .handler = print_choice_command, .caption_source = selection_caption},
    {.code = 46, .bar = kSelection, .description = "Seleciona impressora e redirecionamento de impressão.",
     .handler = printer_choice_command, .caption_source = selection_caption},
    {.code = 47, .bar = kSelection, .description = "Como usar a impresao com impressora que NAO imprime no MS-DOS",
     .handler = printer_choice_command, .caption_source = selection_caption},
    {.code = 48, .bar = kSelection, .description = "Informe o numero de vias a ser impressa.",
     .handler = copies_command, .caption_source = selection_caption},

    {.code = 51, .bar = kPrinting, .caption = "&Impressao", .description = "Inicia a Impressao conforme a selecao",
     .handler = print_run_command},
    {.code = 52, .bar = kPrinting, .caption = "imp &Nao Dos",
     .description = "Imprime o arquivo gerado na impressao se impressora selecionada foi a NAO-DOS",
     .handler = reprint_command},

    {.code = 61, .bar = kBackup, .caption = "&Fazer a copia", .description = "Faz a copia de seguranca dos bancos de dados", .handler = backup_command},
    {.code = 62, .bar = kBackup, .caption = "&Recuperar a copia",
     .description = "Recupera a copia de seguranca dos bancos de dados", .handler = restore_command},

    {.code = 71, .bar = kExit, .caption = "Sai&r ", .shortcut = Key::alt('R'), .description = "Sai do programa ",
     .handler = exit_command},
};

}  // namespace

std::span<const MenuCommand> menu_commands() { return kCommands; }

const MenuCommand* find_command(int code) {
  if (code == 0) return nullptr;
  for (const MenuCommand& c : kCommands)
    if (c.code == code) return &c;
  return nullptr;
}

}  // namespace zep
