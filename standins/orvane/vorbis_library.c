/* stb_vorbis from Debian's libstb-dev, compiled once for the engine (and for
   libopenmpt's Vorbis samples in MO3 files). */
#include <stb_vorbis.h>
