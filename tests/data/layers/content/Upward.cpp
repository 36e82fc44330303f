// Reaches the game's top through angle brackets and spaces: refused.
# include <app/RegisterGame.h>
