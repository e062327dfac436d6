/*
 * Runs memory, bytes and file streams through one shared template, then tests what is particular
 * to each kind, including string and resource streams. The last tests put a buffering reader and
 * writer on top of a memory stream and follow two positions: the logical one of the filer and the
 * real one of the stream beneath. Many checks continue from the position the previous call left,
 * so the order of statements within a test matters. Expected system reasons come from the C
 * library's own error text instead of fixed strings.
 */
#include "Streams.h"

#include <QResource>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// The system's own text for an error code (it follows the C library locale).
QString osText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray bytesOf(const char* text)
{
    // The length is taken up to the first NUL, so data with zero bytes has to be built with an
    // explicit length instead.
    return QByteArray(text);
}

// A memory stream, a file stream and a bytes stream share one contract.
template <class MakeStream>
void checkStreamContract(MakeStream make)
{
    // The factory must hand back a new, empty stream that can be both read and written, since the
    // sizes below count from zero.
    auto stream = make();
    stream->WriteBuffer(bytesOf("hello world"));
    EXPECT_EQ(stream->Size(), 11);
    EXPECT_EQ(stream->Position(), 11);
    // 11 - 5 = 6, which is where "world" begins.
    EXPECT_EQ(stream->Seek(-5, TSeekOrigin::soEnd), 6);
    EXPECT_EQ(stream->ReadBytes(5), "world");
    EXPECT_EQ(stream->Seek(0, TSeekOrigin::soBeginning), 0);
    EXPECT_EQ(stream->Seek(6, TSeekOrigin::soCurrent), 6);
    // Writing inside the content overwrites: the byte at 6 changes and the size stays 11.
    stream->WriteBuffer(bytesOf("W"));
    stream->SetPosition(0);
    EXPECT_EQ(stream->ReadBytes(11), "hello World");

    // Read moves what it can, ReadBuffer all or nothing.
    char buffer[8] = {};
    // Two of the 11 bytes are left here, so a request for 8 yields "ld" and the next one 0.
    stream->SetPosition(9);
    EXPECT_EQ(stream->Read(buffer, 8), 2);
    EXPECT_EQ(std::memcmp(buffer, "ld", 2), 0);
    EXPECT_EQ(stream->Read(buffer, 8), 0);
    stream->SetPosition(9);
    try {
        // Three bytes are asked for with two left, which Read would accept and ReadBuffer must
        // not.
        stream->ReadBuffer(buffer, 3);
        ADD_FAILURE() << "no read error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Stream read error");
    }
    EXPECT_THROW(stream->Seek(-1, TSeekOrigin::soBeginning), EStreamError);

    // Shrinking cuts the tail, so "hello World" keeps its first five bytes.
    stream->SetSize(5);
    EXPECT_EQ(stream->Size(), 5);
    stream->SetPosition(0);
    EXPECT_EQ(stream->ReadBytes(5), "hello");
}

TEST(Streams, MemoryFileAndBytesStreamsShareTheContract)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    checkStreamContract([] { return std::make_unique<TMemoryStream>(); });
    checkStreamContract([] { return std::make_unique<TBytesStream>(); });
    // fmCreate must allow reading as well, because the contract reads back what it wrote. The
    // factory refers to dir, which outlives the stream.
    checkStreamContract(
        [&dir] { return std::make_unique<TFileStream>(dir.filePath("s.bin"), fmCreate); });
}

TEST(Streams, MemoryStreamFillsGapsWithZerosAndClears)
{
    TMemoryStream m;
    // A position past the end is allowed; the size grows when the write at 3 happens, and bytes 0
    // to 2 become zeros.
    m.SetPosition(3);
    m.WriteBuffer(bytesOf("x"));
    EXPECT_EQ(m.Data(), QByteArray("\0\0\0x", 4));
    m.SetSize(6);
    EXPECT_EQ(m.Data(), QByteArray("\0\0\0x\0\0", 6));
    m.Clear();
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(m.Position(), 0);
}

TEST(Streams, CopyFromCopiesCountOrTheWholeSource)
{
    TMemoryStream source;
    source.WriteBuffer(bytesOf("0123456789"));
    source.SetPosition(4);
    TMemoryStream part;
    // Copying starts at the source's current position when a count is given: from 4, three bytes
    // are "456". The last argument lets the copy run in pieces smaller than the count.
    EXPECT_EQ(part.CopyFrom(source, 3, 2), 3);
    EXPECT_EQ(part.Data(), "456");
    // A count of 0 copies everything from the start, whatever the position.
    TMemoryStream whole;
    EXPECT_EQ(whole.CopyFrom(source, 0), 10);
    EXPECT_EQ(whole.Data(), "0123456789");
    // More than is left: the read error of the stream.
    source.SetPosition(8);
    // Position 8 of 10 leaves two bytes for a request of five.
    TMemoryStream tooMuch;
    EXPECT_THROW(tooMuch.CopyFrom(source, 5), EReadError);
}

TEST(Streams, FileStreamModes)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("modes.txt");
    {
        // Every mode gets its own block, so the stream is destroyed and the file closed before the
        // next mode opens it.
        TFileStream create(name, fmCreate | fmShareExclusive);
        create.WriteBuffer(bytesOf("abcdef"));
        EXPECT_EQ(create.FileName(), name);
    }
    {
        // Opening for writing keeps the content.
        TFileStream write(name, fmOpenWrite | fmShareDenyNone);
        // Two bytes are replaced at the start and "cdef" survives, as the next block reads back.
        write.WriteBuffer(bytesOf("XY"));
        char c;
        EXPECT_EQ(write.Read(&c, 1), 0); // not readable
    }
    {
        TFileStream read(name, fmOpenRead | fmShareDenyWrite);
        EXPECT_EQ(read.ReadBytes(6), "XYcdef");
        // Write reports the refusal as a count of 0; WriteBuffer turns the same refusal into an
        // exception.
        EXPECT_EQ(read.Write("z", 1), 0); // not writable
        EXPECT_THROW(read.WriteBuffer(bytesOf("z")), EWriteError);
    }
    {
        TFileStream both(name, fmOpenReadWrite);
        // Moving to the end makes the write an append, so six bytes become seven.
        both.Seek(0, TSeekOrigin::soEnd);
        both.WriteBuffer(bytesOf("!"));
        both.SetPosition(0);
        EXPECT_EQ(both.ReadBytes(7), "XYcdef!");
    }
    {
        // fmCreate truncates an existing file.
        TFileStream again(name, fmCreate);
        EXPECT_EQ(again.Size(), 0);
    }
}

TEST(Streams, FileStreamErrorsNameTheFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.txt");
    const QString plain = dir.filePath("plain.txt");
    { TFileStream make(plain, fmCreate); }
    // One failing open: the arguments, the kind of exception expected and the system's reason at
    // the end of the message.
    struct Case
    {
        QString fileName;
        quint16 mode;
        // True when EFCreateError is expected, false for EFOpenError.
        bool create;
        QString reason;
    };
    // The plain file made above serves as a parent folder in one case, which is what produces
    // ENOTDIR. A directory must be refused even when opened just for reading.
    const std::vector<Case> cases = {
        {missing, fmOpenRead, false, osText(ENOENT)},
        {missing, fmOpenWrite, false, osText(ENOENT)},
        {missing, fmOpenReadWrite, false, osText(ENOENT)},
        {dir.path(), fmOpenRead, false, osText(EISDIR)},
        {plain + "/child.txt", fmCreate, true, osText(ENOTDIR)},
        {dir.filePath("no/such/dir/x.txt"), fmCreate, true, osText(ENOENT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        try {
            // The constructor opens the file, so failure shows up as an exception and no half-open
            // stream is left to test.
            TFileStream f(c.fileName, c.mode);
            ADD_FAILURE() << "opened";
        } catch (const EFCreateError& e) {
            EXPECT_TRUE(c.create);
            EXPECT_EQ(e.Message(), QString("Cannot create file \"%1\". %2").arg(c.fileName, c.reason));
        } catch (const EFOpenError& e) {
            EXPECT_FALSE(c.create);
            EXPECT_EQ(e.Message(), QString("Cannot open file \"%1\". %2").arg(c.fileName, c.reason));
        }
    }
    EXPECT_FALSE(QFile::exists(missing)); // opening for writing never creates
}

TEST(Streams, MemoryStreamLoadsAndSavesFiles)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("m.bin");
    TMemoryStream out;
    // The zero byte in the middle shows that saving and loading go by length and do not stop at a
    // NUL.
    out.WriteBuffer(QByteArray("a\0b", 3));
    out.SaveToFile(name);
    TMemoryStream in;
    in.LoadFromFile(name);
    EXPECT_EQ(in.Data(), QByteArray("a\0b", 3));
    // Loading leaves the position at the start, so the content can be read at once.
    EXPECT_EQ(in.Position(), 0);
    try {
        in.LoadFromFile(dir.filePath("none.bin"));
        ADD_FAILURE() << "loaded";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().contains(dir.filePath("none.bin")));
    }
}

TEST(Streams, StringStreamEncodings)
{
    const QString text = QString::fromUtf8("Città €");
    TStringStream utf8(text);
    EXPECT_EQ(utf8.Encoding(), TTextEncoding::teUtf8);
    EXPECT_EQ(utf8.Bytes(), text.toUtf8());
    // The initial text does not move the position, unlike a write; reading can start directly.
    EXPECT_EQ(utf8.Position(), 0);
    EXPECT_EQ(utf8.DataString(), text);

    TStringStream utf16(text, TTextEncoding::teUtf16LE);
    // The text has seven UTF-16 units, hence 14 bytes. The euro sign is the unit at index 6, so
    // its bytes are at 12 and 13, low byte first.
    EXPECT_EQ(utf16.Size(), text.size() * 2);
    EXPECT_EQ(utf16.Bytes().left(4), QByteArray("C\0i\0", 4));
    EXPECT_EQ(utf16.Bytes().mid(12, 2), QByteArray("\xAC\x20", 2)); // € is U+20AC
    EXPECT_EQ(utf16.DataString(), text);
    // The count is in bytes, not characters: four bytes make two UTF-16 units. It also shows that
    // DataString left the position at 0.
    EXPECT_EQ(utf16.ReadString(4), "Ci");
    // The read left the position at 4, where a write would replace the third character instead of
    // appending.
    utf16.Seek(0, TSeekOrigin::soEnd);
    utf16.WriteString("!");
    EXPECT_EQ(utf16.DataString(), text + "!");

    TStringStream ansi(text, TTextEncoding::teCp1252);
    // One byte per character: E0 for the accented letter and 80 for the euro sign.
    EXPECT_EQ(ansi.Bytes(), QByteArray("Citt\xE0 \x80"));
    EXPECT_EQ(ansi.DataString(), text);
    TStringStream bom("x", TTextEncoding::teUtf8Bom);
    EXPECT_EQ(bom.Bytes(), "x"); // a string stream never holds a BOM

    TStringStream empty;
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_EQ(empty.DataString(), "");
}

// Binary resource data (made with "rcc --binary") holding the one resource
// Models/PersaObjects.Model with the bytes "model bytes".
const unsigned char kResourceData[] = {
  0x71, 0x72, 0x65, 0x73, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x63,
  0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x27, 0x00, 0x00, 0x00, 0x00,
  0x00, 0x00, 0x00, 0x0b, 0x6d, 0x6f, 0x64, 0x65, 0x6c, 0x20, 0x62, 0x79,
  0x74, 0x65, 0x73, 0x00, 0x06, 0x05, 0x45, 0xac, 0x33, 0x00, 0x4d, 0x00,
  0x6f, 0x00, 0x64, 0x00, 0x65, 0x00, 0x6c, 0x00, 0x73, 0x00, 0x12, 0x0c,
  0xa3, 0x4a, 0x7c, 0x00, 0x50, 0x00, 0x65, 0x00, 0x72, 0x00, 0x73, 0x00,
  0x61, 0x00, 0x4f, 0x00, 0x62, 0x00, 0x6a, 0x00, 0x65, 0x00, 0x63, 0x00,
  0x74, 0x00, 0x73, 0x00, 0x2e, 0x00, 0x4d, 0x00, 0x6f, 0x00, 0x64, 0x00,
  0x65, 0x00, 0x6c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
  0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00,
  0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
};

TEST(Streams, ResourceStreamFindsNamesIgnoringCase)
{
    // Qt works on the registered data in place, so the array has static storage and the same
    // pointer is used to unregister it.
    ASSERT_TRUE(QResource::registerResource(kResourceData));
    // The name may come in any case, and with or without the ":/" prefix of Qt resource paths.
    for (const QString& name : {QString("Models/PersaObjects.Model"),
                                QString("MODELS/PERSAOBJECTS.MODEL"),
                                QString(":/models/persaobjects.model")}) {
        SCOPED_TRACE(name.toStdString());
        TResourceStream r(name);
        EXPECT_EQ(r.ReadBytes(r.Size()), "model bytes");
        EXPECT_THROW(r.WriteBuffer(bytesOf("x")), EStreamError);
    }
    try {
        TResourceStream r("Models/Other.Model");
        ADD_FAILURE() << "found";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource Models/Other.Model not found");
    }
    EXPECT_THROW(TResourceStream("Models"), EResNotFound); // a folder is no resource
    // Undoes the registration so that the resource does not stay visible to later tests in the
    // process.
    QResource::unregisterResource(kResourceData);
}

TEST(BufferedFilers, ReaderReadsAheadAndRestoresTheStreamPosition)
{
    TMemoryStream m;
    QByteArray data;
    // A period of 251 does not divide the 4096-byte buffer, so a byte from the wrong block is
    // noticed: offset 4096 holds 80, offset 0 holds 0.
    for (int i = 0; i < 10000; ++i)
        data += char(i % 251);
    m.WriteBuffer(data);
    m.SetPosition(0);
    {
        TAbstractReader reader(m, 4096);
        QByteArray got(5000, Qt::Uninitialized);
        // The first 4096 bytes come from one block and the other 904 from the next, which leaves
        // the stream at 8192 while the reader stands at 5000.
        reader.Read(got.data(), 5000); // crosses a buffer boundary
        EXPECT_EQ(got, data.left(5000));
        EXPECT_EQ(reader.Position(), 5000);
        EXPECT_EQ(m.Position(), 8192); // read ahead
        reader.SetPosition(4100);       // inside the buffer
        EXPECT_EQ(reader.ReadByte(), quint8(4100 % 251));
        // The buffer now covers 4096 to 8191, so going back to 10 means loading again from the
        // stream.
        reader.SetPosition(10);         // before the buffer
        EXPECT_EQ(reader.ReadByte(), quint8(10));
        EXPECT_FALSE(reader.Eof());
        // The last byte. After it the reader is at the end, and one more read must raise an error.
        reader.SetPosition(9999);
        EXPECT_EQ(reader.ReadByte(), quint8(9999 % 251));
        EXPECT_TRUE(reader.Eof());
        EXPECT_THROW(reader.ReadByte(), EReadError);
        // The destructor, run at the end of this block, moves the stream here from wherever
        // reading ahead left it.
        reader.SetPosition(123);
    }
    EXPECT_EQ(m.Position(), 123); // handed back at the logical position
}

TEST(BufferedFilers, WriterWritesInBlocksAndFlushes)
{
    TMemoryStream m;
    {
        TAbstractWriter writer(m, 4096);
        const QByteArray block(3000, 'a');
        writer.Write(block);
        EXPECT_EQ(m.Size(), 0); // still buffered
        EXPECT_EQ(writer.Position(), 3000);
        // 6000 bytes are now written in total; one full block of 4096 goes out and 1904 stay in
        // the buffer.
        writer.Write(block);
        EXPECT_EQ(m.Size(), 4096);
        writer.SetPosition(1); // flushes first
        EXPECT_EQ(m.Size(), 6000);
        // Replaces the second byte. The destructor flushes it, so the change is visible in the
        // stream after the block, with the size unchanged.
        writer.WriteByte('b');
    }
    EXPECT_EQ(m.Size(), 6000);
    EXPECT_EQ(m.Data().left(3), "aba");
}

// Takes no bytes and says so through a count of 0, without raising anything itself, so an error
// has to come from the writer.
class RefusingStream : public TMemoryStream
{
public:
    int64_t Write(const void*, int64_t) override { return 0; }
};

TEST(BufferedFilers, WriterReportsAStreamThatRefusesOnFlush)
{
    RefusingStream s;
    TAbstractWriter writer(s);
    writer.WriteByte(1);
    // WriteByte just filled the buffer; the refusal can first be noticed when the buffer is handed
    // to the stream.
    EXPECT_THROW(writer.FlushBuffer(), EWriteError);
}

} // namespace
