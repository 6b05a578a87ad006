/* Added to the linker's default script when the program is linked. It is built without
   exceptions, so nothing ever unwinds its stack: the unwind tables that the run-time's
   objects bring are dropped. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame*) }
}
INSERT BEFORE .eh_frame;
