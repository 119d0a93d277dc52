// Cutting the paper, the slip settings and the retractable presenter: one
// table of commands, walked by one function.
#include "piece_sender.h"
#include "quenda.h"
#include "result_codes.h"

namespace {

using quenda::Piece;
using quenda::piece;

enum class Value { kChoosesCommand, kFollowsAsByte };

struct PaperCommand {
    int lowest;
    int highest;
    bool thermal_only;  // refused for the dot-matrix model, whatever the argument
    Value value;
    // kChoosesCommand: commands[argument]. kFollowsAsByte: commands[0], then
    // the argument as one byte in a write of its own.
    Piece commands[2];
};

constexpr char kPartialCut[] = {0x1B, 0x6D};
constexpr char kFullCut[] = {0x1B, 0x77};
constexpr char kSlipSize[] = {0x1B, 0x43};
constexpr char kLongSlipOff[] = {0x1B, 0x2E, 0x00};
constexpr char kLongSlipOn[] = {0x1B, 0x2E, 0x01};
constexpr char kPresenterOff[] = {0x1B, 0x70, 0x00};
constexpr char kPresenterOn[] = {0x1B, 0x70, 0x01};
constexpr char kPresenterTimeout[] = {0x1B, 0x73};

enum Operation { kCut, kSlipLines, kLongSlip, kRetractablePresenter, kRetractableTimeout, kOperations };

// In the order of Operation.
constexpr PaperCommand kPaperCommands[] = {
    {0, 1, false, Value::kChoosesCommand, {piece(kPartialCut), piece(kFullCut)}},
    {1, 150, true, Value::kFollowsAsByte, {piece(kSlipSize), {}}},
    {0, 1, true, Value::kChoosesCommand, {piece(kLongSlipOff), piece(kLongSlipOn)}},
    {0, 1, false, Value::kChoosesCommand, {piece(kPresenterOff), piece(kPresenterOn)}},
    {0, 60, false, Value::kFollowsAsByte, {piece(kPresenterTimeout), {}}},
};
static_assert(sizeof kPaperCommands / sizeof kPaperCommands[0] == kOperations);

int send_paper_command(Operation operation, int argument) {
    const PaperCommand& command = kPaperCommands[operation];
    if (Tarv_PrinterState == 0) return quenda::kNotDone;
    // The model comes before the argument.
    if (command.thermal_only && Tarv_PrinterModel != 0) return quenda::kOutOfRange;
    if (argument < command.lowest || argument > command.highest) return quenda::kOutOfRange;
    if (command.value == Value::kChoosesCommand) {
        return quenda::sent_result(quenda::send_pieces({command.commands[argument]}));
    }
    // The range check keeps the argument within one byte.
    const char value = static_cast<char>(argument);
    return quenda::sent_result(quenda::send_pieces({command.commands[0], {&value, 1}}));
}

}  // namespace

int AcionaGuilhotina(int iModo) { return send_paper_command(kCut, iModo); }

int ConfiguraTamanhoExtrato(int iNumeroLinhas) { return send_paper_command(kSlipLines, iNumeroLinhas); }

int HabilitaExtratoLongo(int Habilita) { return send_paper_command(kLongSlip, Habilita); }

int HabilitaPresenterRetratil(int iFlag) { return send_paper_command(kRetractablePresenter, iFlag); }

int ProgramaPresenterRetratil(int iTempo) { return send_paper_command(kRetractableTimeout, iTempo); }
