// The pictures of the game's own advertisements (the house provider's banner strip and
// its two full-screen cards), painted in code. The app adds them to the picture library
// at start; they are painted the first time a card is drawn.
#pragma once

namespace motovia {

void AddHouseAdPictures();

}  // namespace motovia
