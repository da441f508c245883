# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the .deb it made (CPACK_POST_BUILD_SCRIPTS). CPack writes
# each member of the ar archive (debian-binary, control.tar.gz, data.tar.gz)
# with the mode its temporary file got from the builder's umask and with the
# builder's user and group; dpkg-deb writes 0 0 100644, and so does this,
# with SOURCE_DATE_EPOCH as the time. Each member header is 60 bytes: name
# (16), time (12), user (6), group (6), mode (8), size (10), "`\n".
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND perl -e [[
      my ($file, $time) = @ARGV;
      open(my $f, "+<:raw", $file) or die "$file: $!\n";
      my $magic;
      read($f, $magic, 8) == 8 && $magic eq "!<arch>\n" or die "$file: not an ar archive\n";
      my $pos = 8;
      while (read($f, my $h, 60) == 60) {
        substr($h, 58, 2) eq "`\n" or die "$file: a broken member header\n";
        my $size = substr($h, 48, 10) + 0;
        seek($f, $pos + 16, 0);
        print $f sprintf("%-12s%-6s%-6s%-8s", $time, 0, 0, 100644);
        $pos += 60 + $size + $size % 2;
        seek($f, $pos, 0);
      }
      close($f) or die "$file: $!\n";]] "${deb}" "$ENV{SOURCE_DATE_EPOCH}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
