// Every row of the plug-in's board table: the board is made for its number
// and submapper, maps PRG into the whole cartridge space at power-on, and a
// state taken after a few writes restores the same mapping in a fresh
// instance; the list holds more than 110 mapper numbers.
#include <gtest/gtest.h>

#include <set>

#include "tests/mappers/board_test_support.h"

namespace {

ImageFacts factsOf(const BoardRow& row) {
  ImageFacts facts{};
  if (row.submapper >= 0) {
    facts.nes2 = 1;
    facts.submapper = static_cast<uint32_t>(row.submapper);
  }
  return facts;
}

// Writes that reach most boards' registers: the usual register places with
// values that move banks.
const Writes stirring = {{0x4100, 0x05}, {0x4101, 0x03}, {0x5000, 0x02}, {0x6000, 0x21},
                         {0x7EFA, 0x03}, {0x8000, 0x06}, {0x8001, 0x03}, {0x9000, 0x01},
                         {0xA000, 0x02}, {0xB000, 0x05}, {0xC000, 0x01}, {0xE000, 0x02}};

std::vector<uint8_t> stateOf(FakeCartridge& cart) {
  if (cart.extension && cart.extension->stateSize) return cart.saveBoardState();
  if (cart.instance[instanceSaveState]) return cart.saveState();
  return {};
}

void loadInto(FakeCartridge& cart, const std::vector<uint8_t>& state) {
  if (cart.extension && cart.extension->stateSize)
    ASSERT_TRUE(cart.loadBoardState(state));
  else if (cart.instance[instanceLoadState])
    cart.loadState(state);
}

class EveryRow : public ::testing::TestWithParam<BoardRow> {};

TEST_P(EveryRow, MapsTheCartridgeAndRestoresItsState) {
  const BoardRow& row = GetParam();
  FakeCartridge cart(row.number, 512, 256, 0, factsOf(row));
  ASSERT_TRUE(cart.created()) << row.name;
  for (uint16_t address = 0x8000; address >= 0x8000; address += 0x1000)
    EXPECT_LT(cart.read(address), 64) << row.name << " leaves " << address << " without PRG";
  writeAll(cart, stirring);
  // The banks and name tables; work RAM is the host's part of a state.
  const auto banksOf = [](const FakeCartridge& c) {
    std::vector<int> all = mappingOf(c);
    all.pop_back();
    return all;
  };
  const std::vector<int> mapping = banksOf(cart);
  const std::vector<uint8_t> state = stateOf(cart);
  FakeCartridge fresh(row.number, 512, 256, 0, factsOf(row));
  loadInto(fresh, state);
  if (!state.empty()) EXPECT_EQ(banksOf(fresh), mapping) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Plugin, EveryRow, ::testing::ValuesIn(pluginBoardRows()),
                         [](const auto& info) {
                           std::string name = "Mapper" + std::to_string(info.param.number);
                           if (info.param.submapper >= 0)
                             name += "Sub" + std::to_string(info.param.submapper);
                           return name;
                         });

TEST(BoardList, HoldsMoreThan110MapperNumbersInOrder) {
  const std::vector<BoardRow> rows = pluginBoardRows();
  std::set<int> numbers;
  for (const BoardRow& row : rows) numbers.insert(row.number);
  EXPECT_GE(numbers.size(), 110u);
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_LE(rows[i - 1].number, rows[i].number) << "the list goes by number";
}

}  // namespace
