// Day planning placeholder (filled below).
