/*
 * Models the picture conversion step by step. The loaded picture is copied onto a black 384 x 240
 * screen, and a colour census over the whole picture stops the run beyond 31 colours. Each 8 x 8
 * cell is then sampled at even x to count its colours and each row's colours. Colours are ranked
 * by sampled count, each row gives its colours slots by the same counts, and rows with a fifth
 * colour may get inverse cells and reordered fill patterns. The slots then drive the bitmap, the
 * inverse bytes and the per-line colour registers, while a text report records each stage.
 */
#include "reference_model.h"

#include <algorithm>

namespace quorvel::model {

namespace {

constexpr int ScreenWidth = 384;
constexpr int ScreenHeight = 240;
// Room for 31 rows of row data, though at most 29 rows are analysed and 30 are examined for
// inverse cells.
constexpr int BufferRows = 31;
// Per-slot fill bytes: every bit pair of 0x55 is 01 and of 0xAA is 10, so OR-ing one masked by a
// PairMasks entry gives one pixel pair the slot's value; slots 3 and 4 share 0xFF.
constexpr std::array<std::uint8_t, 5> FillBytes{0x00, 0x55, 0xAA, 0xFF, 0xFF};
// The four pixel pairs of a byte, the leftmost pair in the two highest bits.
constexpr std::array<std::uint8_t, 4> PairMasks{0xC0, 0x30, 0x0C, 0x03};

// Writes Value in upper-case hexadecimal with at least one digit, padded with zeros to Digits but
// never cut: Hex(0xAB, 4) gives "00AB".
std::string Hex(std::uint32_t Value, int Digits) {
  static const char* const Digit = "0123456789ABCDEF";
  std::string Text;
  do {
    Text.insert(Text.begin(), Digit[Value & 15]);
    Value >>= 4;
  } while (Value != 0);
  while (int(Text.size()) < Digits)
    Text.insert(Text.begin(), '0');
  return Text;
}

// Row labels for the report: row 3 becomes "03> ".
std::string Label(int Row) {
  std::string Text = std::to_string(Row);
  if (Text.size() < 2)
    Text = "0" + Text;
  return Text + "> ";
}

// The colour table with its linear searches; FindColor answers 0 for a colour it lacks.
struct TTable {
  // Colours in the order Add first saw them; an entry's index is the index used by every
  // per-colour array in ModelConvert, and ties below always go to the lower index.
  std::vector<TModelColor> Entries;
  // Adds a colour only once, with its palette value passed through ModelAtariColorOf, and a count
  // and rank of 0.
  void Add(std::uint32_t Color) {
    for (const TModelColor& E : Entries)
      if (E.Color == Color)
        return;
    Entries.push_back({Color, ModelAtariColorOf(ModelRgbToAtari(Color)), 0, 0});
  }
  // As 0 is also the first entry's index, a colour missing from the table is treated as the first
  // colour.
  int Find(std::uint32_t Color) const {
    for (std::size_t K = 0; K < Entries.size(); ++K)
      if (Entries[K].Color == Color)
        return int(K);
    return 0;
  }
};

} // namespace

const std::array<std::uint32_t, 256> ModelPalette{
    0x000000, 0x3B3B3B, 0x494949, 0x575757, 0x656565, 0x737373, 0x818181, 0x8F8F8F, 0x9D9D9D,
    0xABABAB, 0xB9B9B9, 0xC7C7C7, 0xD5D5D5, 0xE3E3E3, 0xF1F1F1, 0xFFFFFF, 0x00235C, 0x00316A,
    0x003F78, 0x0A4D86, 0x185B94, 0x2669A2, 0x3477B0, 0x4285BE, 0x5093CC, 0x5EA1DA, 0x6CAFE8,
    0x7ABDF6, 0x88CBFF, 0x96D9FF, 0xA4E7FF, 0xB2F5FF, 0x091469, 0x172277, 0x253085, 0x333E93,
    0x414CA1, 0x4F5AAF, 0x5D68BD, 0x6B76CB, 0x7984D9, 0x8792E7, 0x95A0F5, 0xA3AEFF, 0xB1BCFF,
    0xBFCAFF, 0xCDD8FF, 0xDBE6FF, 0x380A6C, 0x46187A, 0x542688, 0x623496, 0x7042A4, 0x7E50B2,
    0x8C5EC0, 0x9A6CCE, 0xA87ADC, 0xB688EA, 0xC496F8, 0xD2A4FF, 0xE0B2FF, 0xEEC0FF, 0xFCCEFF,
    0xFFDCFF, 0x650564, 0x731372, 0x812180, 0x8F2F8E, 0x9D3D9C, 0xAB4BAA, 0xB959B8, 0xC767C6,
    0xD575D4, 0xE383E2, 0xF191F0, 0xFF9FFE, 0xFFADFF, 0xFFBBFF, 0xFFC9FF, 0xFFD7FF, 0x890752,
    0x971560, 0xA5236E, 0xB3317C, 0xC13F8A, 0xCF4D98, 0xDD5BA6, 0xEB69B4, 0xF977C2, 0xFF85D0,
    0xFF93DE, 0xFFA1EC, 0xFFAFFA, 0xFFBDFF, 0xFFCBFF, 0xFFD9FF, 0x9C103A, 0xAA1E48, 0xB82C56,
    0xC63A64, 0xD44872, 0xE25680, 0xF0648E, 0xFE729C, 0xFF80AA, 0xFF8EB8, 0xFF9CC6, 0xFFAAD4,
    0xFFB8E2, 0xFFC6F0, 0xFFD4FE, 0xFFE2FF, 0x9C1E1F, 0xAA2C2D, 0xB83A3B, 0xC64849, 0xD45657,
    0xE26465, 0xF07273, 0xFE8081, 0xFF8E8F, 0xFF9C9D, 0xFFAAAB, 0xFFB8B9, 0xFFC6C7, 0xFFD4D5,
    0xFFE2E3, 0xFFF0F1, 0x892E07, 0x973C15, 0xA54A23, 0xB35831, 0xC1663F, 0xCF744D, 0xDD825B,
    0xEB9069, 0xF99E77, 0xFFAC85, 0xFFBA93, 0xFFC8A1, 0xFFD6AF, 0xFFE4BD, 0xFFF2CB, 0xFFFFD9,
    0x653E00, 0x734C03, 0x815A11, 0x8F681F, 0x9D762D, 0xAB843B, 0xB99249, 0xC7A057, 0xD5AE65,
    0xE3BC73, 0xF1CA81, 0xFFD88F, 0xFFE69D, 0xFFF4AB, 0xFFFFB9, 0xFFFFC7, 0x384B00, 0x465900,
    0x546709, 0x627517, 0x708325, 0x7E9133, 0x8C9F41, 0x9AAD4F, 0xA8BB5D, 0xB6C96B, 0xC4D779,
    0xD2E587, 0xE0F395, 0xEEFFA3, 0xFCFFB1, 0xFFFFBF, 0x095200, 0x176000, 0x256E0C, 0x337C1A,
    0x418A28, 0x4F9836, 0x5DA644, 0x6BB452, 0x79C260, 0x87D06E, 0x95DE7C, 0xA3EC8A, 0xB1FA98,
    0xBFFFA6, 0xCDFFB4, 0xDBFFC2, 0x005300, 0x00610B, 0x006F19, 0x0A7D27, 0x188B35, 0x269943,
    0x34A751, 0x42B55F, 0x50C36D, 0x5ED17B, 0x6CDF89, 0x7AED97, 0x88FBA5, 0x96FFB3, 0xA4FFC1,
    0xB2FFCF, 0x004E13, 0x005C21, 0x006A2F, 0x00783D, 0x00864B, 0x0B9459, 0x19A267, 0x27B075,
    0x35BE83, 0x43CC91, 0x51DA9F, 0x5FE8AD, 0x6DF6BB, 0x7BFFC9, 0x89FFD7, 0x97FFE5, 0x00432D,
    0x00513B, 0x005F49, 0x006D57, 0x007B65, 0x018973, 0x0F9781, 0x1DA58F, 0x2BB39D, 0x39C1AB,
    0x47CFB9, 0x55DDC7, 0x63EBD5, 0x71F9E3, 0x7FFFF1, 0x8DFFFF, 0x003346, 0x004154, 0x004F62,
    0x005D70, 0x006B7E, 0x0B798C, 0x19879A, 0x2795A8, 0x35A3B6, 0x43B1C4, 0x51BFD2, 0x5FCDE0,
    0x6DDBEE, 0x7BE9FC, 0x89F7FF, 0x97FFFF,
};

// Maps a $00BBGGRR colour to a palette index. An exact palette match wins. Otherwise each channel
// is cut to four bits: greys and near-greys get a grey level, and other colours get a hue band
// from their angle plus a brightness L.
std::uint8_t ModelRgbToAtari(std::uint32_t Color) {
  for (int I = 0; I < 256; ++I)
    if (ModelPalette[I] == Color)
      return std::uint8_t(I);
  const int R = (Color & 0xFF) >> 4;
  const int G = ((Color >> 8) & 0xFF) >> 4;
  const int B = ((Color >> 16) & 0xFF) >> 4;
  // If all three four-bit levels match, that level, 0 to 15, is the result.
  if (R == G && G == B)
    return std::uint8_t(R);
  const int Max = std::max({R, G, B});
  const int Min = std::min({R, G, B});
  const int D = Max - Min;
  // A spread of one step, as in levels 7, 8, 8, still counts as grey and takes the lower level, 7.
  if (D == 1)
    return std::uint8_t(Min);
  // Degrees times D, kept whole so that an angle of exactly 44 or 85 stays on its side.
  int N;
  if (R == Max)
    N = 60 * (G - B);
  else if (G == Max)
    N = 120 * D + 60 * (B - R);
  else
    N = 240 * D + 60 * (R - G);
  // Angles below zero wrap round: with R = 15, G = 0, B = 3, D is 15, and N = -180 becomes 5220,
  // which is 348 degrees.
  if (N < 0)
    N += 360 * D;
  const int Degree = N / D;
  // The weights total 992 per thousand, so with levels of at most 15, L stays within 0 to 14.
  const int L = (297 * R + 586 * G + 109 * B) / 1000;
  struct TRange {
    int Last;
    int Hue;
  };
  static constexpr TRange Ranges[] = {{14, 2},   {20, 1},   {31, 15}, {43, 14}, {63, 13}, {84, 12},
                                      {147, 11}, {171, 10}, {191, 9}, {209, 8}, {261, 7}, {276, 6},
                                      {297, 5},  {318, 4},  {334, 3}, {359, 2}};
  // Each range closes at its Last degree, and the first range that holds Degree gives the hue;
  // every degree from 0 to 359 falls in one.
  int Hue = 2;
  for (const TRange& Range : Ranges)
    if (Degree <= Range.Last) {
      Hue = Range.Hue;
      break;
    }
  // Hue in the upper nibble: a colour reaching here with R = 15, G = 0, B = 0 has Degree 0, L =
  // 4455 / 1000 = 4, and gives 2 * 16 + 4 = 36.
  return std::uint8_t(Hue * 16 + L);
}

// Steps a value down to an even one: 0x25 and 0x26 become 0x24, 0x24 becomes 0x22, and 0 and 1
// become 0.
std::uint8_t ModelAtariColorOf(std::uint8_t V) {
  if (V >= 0x10 && V % 16 == 0)
    return V; // a hue's darkest value keeps its hue
  return V >= 2 ? std::uint8_t((V - 1) & 0xFE) : 0;
}

// Only a dot after the last '/' counts: "a.b/c" with ".txt" gives "a.b/c.txt", and "a/c.bmp" gives
// "a/c.txt".
std::string ModelChangeExt(const std::string& FileName, const std::string& Extension) {
  const std::size_t NameStart =
      FileName.find_last_of('/') == std::string::npos ? 0 : FileName.find_last_of('/') + 1;
  const std::size_t Dot = FileName.find_last_of('.');
  if (Dot == std::string::npos || Dot < NameStart)
    return FileName + Extension;
  return FileName.substr(0, Dot) + Extension;
}

TModelResult ModelConvert(const TModelPicture& Picture, const std::string& FileName,
                          const TModelChoices& Choices, std::uint32_t Background) {
  TModelResult Out;
  const int W = Picture.Width;
  const int H = Picture.Height;

  // The working picture: the loaded picture's top-left corner on black.
  TModelPicture Screen(ScreenWidth, ScreenHeight, 0);
  // Pixels beyond 384 x 240 are cut off here, yet still count in the census.
  for (int Y = 0; Y < std::min(H, ScreenHeight); ++Y)
    for (int X = 0; X < std::min(W, ScreenWidth); ++X)
      Screen.Set(X, Y, Picture.At(X, Y));
  // Set before the colour-limit check, so a stopped run also returns a black unused picture.
  Out.Unused = TModelPicture(ScreenWidth, ScreenHeight, 0);
  TModelPicture Palettes(128, ScreenHeight, Background);

  // Only whole cells count: a 100 x 20 picture gives 12 columns and 2 rows.
  const int Columns = std::min(W / 8, 48);
  const int Rows = std::min(H / 8, 29);
  Out.Columns = Columns;
  Out.Rows = Rows;

  // Census over the whole loaded picture, beyond the working picture included.
  TTable Table;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      Table.Add(Picture.At(X, Y));
  const int N = int(Table.Entries.size());
  // On this return Converted stays false, and Colors holds the census with counts and ranks of 0.
  if (N > 31) {
    Out.Messages.push_back({"Number of unique colors > 31", "BMP"});
    Out.Colors = Table.Entries;
    return Out;
  }

  // Per-row and per-cell arrays take table indices up to 64, though the census leaves at most 31
  // entries.
  std::array<std::array<std::uint8_t, 64>, BufferRows> RowUsed{};
  std::array<std::array<std::uint8_t, BufferRows>, 48> CellCount{};
  std::array<std::uint8_t, BufferRows> RowCount{}; // cleared by "Analyze BMP"
  bool CellWarning = false;
  for (int R = 0; R < Rows; ++R) {
    for (int C = 0; C < Columns; ++C) {
      std::array<bool, 64> InCell{};
      for (int L = 0; L < 8; ++L)
        for (int P = 0; P < 4; ++P) {
          // Only even x is sampled, four pairs per line and 32 samples per cell, so a colour met
          // only at odd x is never counted or slotted; Count sums samples over all analysed cells.
          const int K = Table.Find(Screen.At(8 * C + 2 * P, 8 * R + L)) & 0xFF;
          InCell[K] = true;
          RowUsed[R][K] = 1;
          Table.Entries[K].Count += 1;
        }
      const int Distinct = int(std::count(InCell.begin(), InCell.end(), true));
      CellCount[C][R] = std::uint8_t(Distinct);
      if (Distinct > 4)
        CellWarning = true;
    }
    int Swatches = 0;
    // Swatches are laid left to right in table order, not by count, and stop at 16, so RowCount
    // caps a row's colour number at 16.
    for (int K = 0; K < 64; ++K)
      if (Swatches < 16 && RowUsed[R][K] == 1) {
        // 7 x 7: the eighth column and line of each swatch keep the background.
        for (int Y = 8 * R; Y < 8 * R + 7; ++Y)
          for (int X = 8 * Swatches; X < 8 * Swatches + 7; ++X)
            Palettes.Set(X, Y, Table.Entries[K].Color);
        ++Swatches;
      }
    RowCount[R] = std::uint8_t(Swatches);
  }
  if (CellWarning)
    Out.Messages.push_back({"Number of unique colors in cell > 4", "BMP"});

  // Ranking: repeated passes for the largest count not yet picked; a count of 0 is never picked.
  {
    std::vector<bool> Picked(std::size_t(N), false);
    int NextRank = 0;
    // N passes suffice, as each pass picks one colour or finds only zero counts left; ties go to
    // the lower index because the test is strictly greater.
    for (int Pass = 0; Pass < N; ++Pass) {
      std::uint32_t Best = 0;
      int Choice = -1;
      for (int K = 0; K < N; ++K)
        if (!Picked[K] && Table.Entries[K].Count > Best) {
          Best = Table.Entries[K].Count;
          Choice = K;
        }
      if (Choice >= 0) {
        Picked[Choice] = true;
        Table.Entries[Choice].Rank = std::uint8_t(NextRank++);
      }
    }
  }

  std::string& Txt = Out.Report;
  auto Line = [&Txt](const std::string& Text) { Txt += Text + "\r\n"; };
  Line("File name:\t\t\t" + FileName);
  Line("Number of unique colors:\t" + std::to_string(N));
  Line("Palette:");
  // A colour 0x0000FF counted 12 times, with value 0x24 and rank 0, prints as "$000000FF x 12 ->
  // 24 #0".
  for (const TModelColor& E : Table.Entries)
    Line("\t$" + Hex(E.Color, 8) + " x " + std::to_string(E.Count) + " -> " + Hex(E.AtariColor, 2) +
         " #" + std::to_string(E.Rank));
  Line("");
  Line("Used colors in cell:");
  for (int R = 0; R < Rows; ++R) {
    std::string Text = Label(R);
    for (int C = 0; C < Columns; ++C)
      Text += std::to_string(CellCount[C][R]) + ",";
    Line(Text + " = " + std::to_string(RowCount[R]));
  }

  // Row slots: whole-picture counts of the row's colours, 2 or more to get a slot.
  std::array<std::array<std::int16_t, 64>, BufferRows> Slot;
  // -1 marks a colour without a slot in that row.
  for (auto& Row : Slot)
    Row.fill(-1);
  Line("");
  Line("Used colors (index) in row:");
  for (int R = 0; R < Rows; ++R) {
    std::array<std::uint32_t, 64> Counts{};
    for (int K = 0; K < 64; ++K)
      Counts[K] = RowUsed[R][K] != 0 ? Table.Entries[K].Count : 0;
    std::array<bool, 64> Taken{};
    int Next = 0;
    for (int Pass = 0; Pass < 64; ++Pass) {
      // Best starts at 1, so a colour sampled only once in the whole picture gets no slot in any
      // row.
      std::uint32_t Best = 1;
      int Choice = -1;
      for (int K = 0; K < 64; ++K)
        if (!Taken[K] && Counts[K] > Best) {
          Best = Counts[K];
          Choice = K;
        }
      if (Choice < 0)
        break;
      Taken[Choice] = true;
      // Slots run 0, 1, 2 and on from the row's most counted colour; a row may hold more than five
      // slots.
      Slot[R][Choice] = std::int16_t(Next++);
    }
    std::string Text = Label(R);
    // Only the first 16 table indices are printed.
    for (int K = 0; K < 16; ++K)
      Text += std::to_string(Slot[R][K]) + ",";
    Line(Text);
  }

  // Row 30 keeps zero patterns; rows 0 to 29 start from the default fills.
  std::array<std::array<std::uint8_t, 5>, BufferRows> Patterns{};
  for (int R = 0; R < 30; ++R)
    Patterns[R] = FillBytes;

  // The slot comes back as a byte, so -1 reads as 255 and takes the no-register branches below.
  auto SlotAt = [&](int X, int Y) {
    return std::uint8_t(Slot[Y / 8][Table.Find(Screen.At(X, Y)) & 0xFF]);
  };

  // Inverse cells.
  Out.Inverse.assign(30 * 48, 0);
  Line("");
  Line("Color 5 (index=4) takes a stand in these lines:");
  for (int R = 0; R < 30; ++R) {
    // With Invers 0, rows of six or more swatches are examined too; with 1, only rows of exactly
    // five. Rows past Rows have a count of 0 and are skipped.
    const bool Examined = Choices.Invers == 0 ? RowCount[R] > 4 : RowCount[R] == 5;
    if (!Examined)
      continue;
    Line(Label(R));
    for (int L = 0; L < 8; ++L) {
      std::string Text;
      for (int C = 0; C < Columns; ++C) {
        for (int P = 0; P < 4; ++P)
          Text += std::to_string(Slot[R][Table.Find(Screen.At(8 * C + 2 * P, 8 * R + L)) & 0xFF]);
        Text += ",";
      }
      Line(Text);
    }
    Line("");
    std::array<bool, 64> InverseSlots{};
    for (int C = 0; C < Columns; ++C) {
      std::array<bool, 64> CellSlots{};
      bool Has3 = false, Has4 = false;
      for (int L = 0; L < 8; ++L)
        for (int P = 0; P < 4; ++P) {
          const std::uint8_t V = SlotAt(8 * C + 2 * P, 8 * R + L);
          // 255 from an unslotted pixel stays out of the cell's slot set.
          if (V < 64)
            CellSlots[V] = true;
          Has4 = Has4 || V == 4;
          Has3 = Has3 || V == 3;
        }
      // A cell holding slot 4 adds all its slots to the row's inverse set, and is marked 0x80 only
      // when it lacks slot 3.
      if (Has4) {
        for (int S = 0; S < 64; ++S)
          InverseSlots[S] = InverseSlots[S] || CellSlots[S];
        if (!Has3)
          Out.Inverse[48 * R + C] = 0x80;
      }
    }
    std::string List;
    for (int S = 0; S < 64; ++S)
      if (InverseSlots[S])
        List += std::to_string(S) + ",";
    Line(List);
    Line("");
    // Only when slot 3 shares a cell with slot 4 are the first four patterns reordered: slots in
    // the inverse set take fill bytes from 0x00 upward, and the rest follow. With {1, 3, 4}, slot
    // 1 gets 0x00, slot 3 0x55, slot 0 0xAA and slot 2 0xFF, and slot 4 keeps 0xFF.
    if (InverseSlots[3]) {
      std::string Text;
      int Next = 0;
      for (int Pass = 0; Pass < 2; ++Pass)
        for (int S = 0; S < 4; ++S)
          if (InverseSlots[S] == (Pass == 0)) {
            Patterns[R][S] = FillBytes[Next++];
            Text += std::to_string(S) + "=" + Hex(Patterns[R][S], 2) + ",";
          }
      Line(Text);
    }
  }

  // Bitmap.
  std::vector<std::uint8_t> Buffer(240 * 48, 0);
  // X counts pixel pairs, four to a byte and 48 bytes to a line; each pair is coloured from its
  // even pixel.
  for (int Y = 0; Y < 8 * Rows; ++Y)
    for (int X = 0; X < 4 * Columns; ++X) {
      const int R = Y / 8;
      const std::uint8_t S = SlotAt(2 * X, Y);
      std::uint8_t& Byte = Buffer[48 * Y + X / 4];
      const std::uint8_t Mask = PairMasks[X % 4];
      // Slots 0 to 4 draw their row's pattern; any other slot, 255 for none included, goes to the
      // unused picture.
      if (S <= 4) {
        Byte |= Patterns[R][S] & Mask;
      } else {
        // With COLORS 1, slot 5 draws slot 2's pattern, slot 7 slot 1's and 255 slot 0's.
        if (Choices.Colors == 1)
          Byte |= Patterns[R][S % 3] & Mask;
        // Both pixels of the pair take the even pixel's colour.
        Out.Unused.Set(2 * X, Y, Screen.At(2 * X, Y));
        Out.Unused.Set(2 * X + 1, Y, Screen.At(2 * X, Y));
      }
    }
  std::array<std::uint8_t, 4> RankColors{};
  for (const TModelColor& E : Table.Entries)
    if (E.Rank < 4)
      RankColors[E.Rank] = E.AtariColor;
  // Only analysed lines are kept: 8 lines of 48 bytes, 384 bytes per row, followed by the colours
  // of ranks 0 to 3.
  Out.Bitmap.assign(Buffer.begin(), Buffer.begin() + 384 * Rows);
  Out.Bitmap.insert(Out.Bitmap.end(), RankColors.begin(), RankColors.end());

  // Colour registers; a slot's colour carries over to later rows that lack the slot.
  Out.Registers.assign(1280, 0);
  std::array<std::uint8_t, 5> SlotColors{};
  for (int R = 0; R < Rows; ++R) {
    // Only slots 0 to 4 have registers; higher slots set no colour.
    for (int K = 0; K < 64; ++K)
      if (Slot[R][K] >= 0 && Slot[R][K] <= 4)
        SlotColors[Slot[R][K]] = Table.Entries[K].AtariColor;
    for (int L = 0; L < 8; ++L)
      for (int S = 0; S < 5; ++S) {
        const int Line8 = 8 * R + L;
        int TableIndex = -1;
        // The register table follows the slot's pattern, not its number, so after a reorder the
        // slot drawn as 0x00 writes table 0. Table 3 ends with the highest of slots 0 to 3 holding
        // 0xFF, and slot 4 writes table 4.
        switch (Patterns[R][S]) {
        case 0x00:
          TableIndex = 0;
          break;
        case 0x55:
          TableIndex = 1;
          break;
        case 0xAA:
          TableIndex = 2;
          break;
        case 0xFF:
          TableIndex = S == 4 ? 4 : 3;
          break;
        default:
          break;
        }
        // Tables sit 256 bytes apart, one byte per line, so the five tables fill the 1280 bytes.
        if (TableIndex >= 0)
          Out.Registers[256 * TableIndex + Line8] = SlotColors[S];
      }
  }

  // The analysis results are copied out only after a finished run.
  Out.Converted = true;
  Out.Palettes = Palettes;
  Out.Colors = Table.Entries;
  Out.RowColorCount = RowCount;
  Out.RowSlots = Slot;
  Out.RowPatterns = Patterns;
  return Out;
}

} // namespace quorvel::model
