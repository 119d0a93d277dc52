package dev.quenda;

import com.sun.jna.Library;
import com.sun.jna.Native;
import com.sun.jna.NativeLibrary;
import com.sun.jna.Pointer;
import java.nio.charset.Charset;

/**
 * libquenda.so.1's own functions, under both their names, with quenda.h's types: a {@code char*}
 * is a {@code byte[]} (or null), handed over as it is, so a text ends with its zero byte ({@link
 * #text(String)} makes one); {@code short} and {@code int} are Java's, and {@code unsigned int} is
 * an {@code int} (so Read_Status's -2 reads as -2). Nothing is checked beyond what JNA converts;
 * {@link QuendaPrinter} is the layer that checks.
 *
 * <p>{@code QuendaLibrary.INSTANCE.CutPaper(1)}. The library drives one printer on one port per
 * process, from one thread at a time. JNA finds it through the system property {@code
 * jna.library.path}, then the dynamic loader's own search.
 */
public interface QuendaLibrary extends Library {
    /** The file name the dynamic loader is asked for. */
    String SONAME = "libquenda.so.1";

    /** The printer's own code page. */
    Charset CP850 = Charset.forName("IBM850");

    /** The library, loaded once per process. */
    QuendaLibrary INSTANCE = Native.load(SONAME, QuendaLibrary.class);

    /**
     * A zero-terminated text in the printer's code page, for the functions that take one; a
     * character the code page lacks becomes '?'.
     */
    static byte[] text(String text) {
        return (text + "\0").getBytes(CP850);
    }

    /**
     * The value of one of the library's exported {@code int} variables: Tarv_PrinterState,
     * Tarv_PrinterModel, Tarv_WaitForPrinter, Tarv_BarWidth, Tarv_PortType, Tarv_SerBaudRate or
     * Tarv_ParPortIndex. A program sets them only through the functions.
     */
    static int variable(String name) {
        return variableAddress(name).getInt(0);
    }

    /** Where an exported variable lives: Tarv_SerPort's handle, Tarv_ParPorts's list, or any other. */
    static Pointer variableAddress(String name) {
        return NativeLibrary.getInstance(SONAME).getGlobalVariableAddress(name);
    }

    // ---- Opening, closing and settings
    int IniciaPorta(byte[] pcPorta);
    int InitializePort(byte[] pcPort);
    int FechaPorta();
    int ClosePort();
    int ConfiguraModeloImpressora(int modelo);
    int ConfigPrinterModel(int model);
    int HabilitaEsperaImpressao(int habilita);
    int EnableWaitPrinting(int enable);
    void ConfiguraTaxaSerial(int taxa);
    void SetSerialBaudRate(int baudrate);

    // ---- Reserved entry points: they do nothing
    int ImprimeBitmap(byte[] szFileName, int mode);
    int PrintBitmap(byte[] fileName, int mode);
    int ImprimeBmpEspecial(byte[] szFileName, int xScale, int yScale, int angle);
    int PrintBmpSpecial(byte[] fileName, int xScale, int yScale, int angle);
    int AjustaLarguraPapel(int width);
    int SetPaperWidth(int width);
    int SelecionaQualidadeImpressao(int qualidade);
    int SelectPrintQuality(int quality);
    int SelectDithering(int type);

    // ---- Text and raw transmission
    int FormataTX(byte[] bufTX, short tpoLtra, short italic, short sublin, short expand, short enfat);
    int FormatTX(byte[] bufTX, short letterType, short italic, short underlined, short expanded, short emphasized);
    int TarvosaTX(byte[] bufTrans);
    int ComandoTX(byte[] bufTrans, short tamBufTrans);
    int CommandTX(byte[] bufTrans, short bufTransSize);
    int CaracterGrafico(byte[] caracter, int tamCaracter);
    int GraphicChar(byte[] character, int characterSize);

    // ---- Status queries and document authentication
    int Le_Status();
    int Read_Status();
    int DocumentInserted();
    int CheckDocInserted();
    int AutenticaDoc(byte[] text, int tempo);
    int AuthenticateDoc(byte[] text, int timeout);
    int Le_Status_Gaveta();
    int ReadDrawerStatus();
    int VerificaPapelPresenter();
    int CheckPaperInPresenter();
    void EsperaImpressao();
    void WaitPrinting();

    // ---- Paper handling
    int AcionaGuilhotina(int iModo);
    int CutPaper(int mode);
    int ConfiguraTamanhoExtrato(int iNumeroLinhas);
    int ConfigSlipSize(int lines);
    int HabilitaExtratoLongo(int habilita);
    int EnableLongSlip(int enable);
    int HabilitaPresenterRetratil(int iFlag);
    int EnableRetractableFcn(int flag);
    int ProgramaPresenterRetratil(int iTempo);
    int ConfigureRetractableFcn(int timeout);

    // ---- Barcodes
    int ConfiguraCodigoBarras(int altura, int largura, int posicaoCaracteres, int fonte, int margem);
    int ConfigureBarcode(int height, int width, int charPosition, int font, int margin);
    int ImprimeCodigoBarrasUPCA(byte[] cCodigo);
    int Print_UPCA_Barcode(byte[] code);
    int ImprimeCodigoBarrasUPCE(byte[] cCodigo);
    int Print_UPCE_Barcode(byte[] code);
    int ImprimeCodigoBarrasEAN13(byte[] cCodigo);
    int Print_EAN13_Barcode(byte[] code);
    int ImprimeCodigoBarrasEAN8(byte[] cCodigo);
    int Print_EAN8_Barcode(byte[] code);
    int ImprimeCodigoBarrasCODE39(byte[] cCodigo);
    int Print_CODE39_Barcode(byte[] code);
    int ImprimeCodigoBarrasITF(byte[] cCodigo);
    int Print_ITF_Barcode(byte[] code);
    int ImprimeCodigoBarrasCODABAR(byte[] cCodigo);
    int Print_CODABAR_Barcode(byte[] code);
    int ImprimeCodigoBarrasCODE93(byte[] cCodigo);
    int Print_CODE93_Barcode(byte[] code);
    int ImprimeCodigoBarrasCODE128(byte[] cCodigo);
    int Print_CODE128_Barcode(byte[] code);
    int ImprimeCodigoBarrasISBN(byte[] cCodigo);
    int Print_ISBN_Barcode(byte[] code);
    int ImprimeCodigoBarrasMSI(byte[] cCodigo);
    int Print_MSI_Barcode(byte[] code);
    int ImprimeCodigoBarrasPLESSEY(byte[] cCodigo);
    int Print_PLESSEY_Barcode(byte[] code);
    int ImprimeCodigoBarrasPDF417(int iCorrecaoErros, int iAltura, int iLargura, int iColunas, byte[] cCodigo);
    int Print_PDF417_Barcode(int eCC, int height, int width, int columns, byte[] code);

    // ---- The port link: for programs that drive the port directly
    int Tarv_OpenPort(byte[] port);
    int Tarv_OpenSerPort(byte[] port);
    int Tarv_OpenParPort(byte[] port);
    int Tarv_WritePort(byte[] text, int size);
    int Tarv_WriteSerPort(byte[] text, int size);
    int Tarv_WriteParPort(byte[] text, int size);
    int Tarv_PortStatus();
    int Tarv_PortSerStatus();
    int Tarv_PortParStatus();
    int Tarv_ClosePort();
    int Tarv_CloseSerPort();
    int Tarv_CloseParPort();
    void Tarv_WaitPrinting(int printerModel);
    void Tarv_WaitSerPrinting(int printerModel);
    void Tarv_WaitParPrinting();
    int Tarv_SetSerBaud(int baud);
}
