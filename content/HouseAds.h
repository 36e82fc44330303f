// The pictures of the game's own advertisements (the house provider's banner strip and
// its two full-screen cards), painted in code the first time a card is drawn.
#pragma once

namespace motovia {

// For RegisterContent.
void RegisterHouseAdPictures();

}  // namespace motovia
