// The program of a layering check (cmake/QorLayering.cmake): it links one library whole with only
// what that library declares; running it runs the library's static initialisers.
int main()
{
    return 0;
}
